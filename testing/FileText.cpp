/*
 * Reads a file for tests, either as its raw bytes in one string or as lines; a file that cannot be
 * opened gives an empty string or no lines.
 */
#include "testing/FileText.h"

#include <fstream>
#include <iterator>

namespace testing_env {

std::string ReadFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> ReadFileLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

}  // namespace testing_env
