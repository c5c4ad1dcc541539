#include "apps/quorbit/FolderPlayer.h"

#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "platform/registry/Registry.h"

namespace quorbit {
namespace {

constexpr DWORD kValueBufferSize = 1000;

// The default value of HKEY_LOCAL_MACHINE\`key` as a string; empty when the
// key does not open or the value does not read.
std::string ReadDefaultValue(const std::string& key) {
  HKEY open = nullptr;
  if (registry::RegOpenKeyExA(registry::HKEY_LOCAL_MACHINE, key.c_str(), 0,
                              registry::KEY_QUERY_VALUE, &open) != ERROR_SUCCESS) {
    return "";
  }
  // One byte more than offered, so that a value stored without its
  // terminator still ends.
  char value[kValueBufferSize + 1] = {};
  DWORD size = kValueBufferSize;
  const LONG read = registry::RegQueryValueExA(open, nullptr, nullptr, nullptr,
                                               reinterpret_cast<BYTE*>(value), &size);
  registry::RegCloseKey(open);
  return read == ERROR_SUCCESS ? std::string(value) : "";
}

}  // namespace

std::string CountedExtension(const std::string& name) {
  if (name.size() <= 3 || name[name.size() - 4] != '.') return "";
  return name.substr(name.size() - 4);
}

std::string MostFrequentExtension(const std::vector<std::string>& names) {
  // Counts in the order the extensions were first seen.
  std::vector<std::pair<std::string, int>> counts;
  std::unordered_map<std::string, size_t> slot;
  for (const std::string& name : names) {
    std::string extension = CountedExtension(name);
    if (extension.empty()) continue;
    const auto [it, added] = slot.emplace(extension, counts.size());
    if (added) counts.emplace_back(std::move(extension), 0);
    ++counts[it->second].second;
  }
  const std::pair<std::string, int>* winner = nullptr;
  for (const auto& count : counts) {
    if (winner == nullptr || count.second > winner->second) winner = &count;
  }
  return winner != nullptr ? winner->first : "";
}

std::optional<ShellOpen> FindFolderPlayer(const std::string& folder) {
  // Step 1: every name in the folder, subfolders too.
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder + "/", ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  // Steps 2 and 3: the winning extension.
  const std::string extension = MostFrequentExtension(names);
  if (extension.empty()) return std::nullopt;
  // Step 4: its file type.
  const std::string type = ReadDefaultValue("SOFTWARE\\Classes\\" + extension);
  if (type.empty()) return std::nullopt;
  // Step 5: the type's open command.
  const std::string command =
      ReadDefaultValue("SOFTWARE\\Classes\\" + type + "\\shell\\open\\command");
  if (command.empty()) return std::nullopt;
  // Step 6: the program, unquoted; an unquoted command is taken whole.
  std::string program = command;
  if (program.front() == '"') {
    program.erase(0, 1);
    if (const size_t quote = program.find('"'); quote != std::string::npos) program.resize(quote);
  }
  // Step 7: the parameters.
  std::string parameters = program.find("winamp.exe") != std::string::npos ? "/NEW " : "";
  parameters += '"' + folder + '"';
  return ShellOpen{program, parameters};
}

}  // namespace quorbit
