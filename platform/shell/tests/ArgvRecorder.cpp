// A test program that records how it was started: its working folder, its
// parent's process id and its arguments, NUL-separated, into the file named by
// $VARNEX_RECORD (written whole, then renamed into place).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* target = std::getenv("VARNEX_RECORD");
  if (target == nullptr) {
    std::fprintf(stderr, "usage: VARNEX_RECORD=FILE %s [ARGS...]\n", argv[0]);
    return 2;
  }
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) {
    return 1;
  }
  std::string record = cwd;
  record += '\0';
  record += std::to_string(::getppid());
  record += '\0';
  for (int i = 0; i < argc; ++i) {
    record += argv[i];
    record += '\0';
  }
  const std::string temp = std::string(target) + ".part";
  FILE* out = std::fopen(temp.c_str(), "wb");
  if (out == nullptr) {
    return 1;
  }
  std::fwrite(record.data(), 1, record.size(), out);
  std::fclose(out);
  return std::rename(temp.c_str(), target) == 0 ? 0 : 1;
}
