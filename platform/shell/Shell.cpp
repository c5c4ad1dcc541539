/*
 * Answers the settings folder lookup, the file names of the program and loaded modules, and
 * sleeping. A module handle is the object's base address as dladdr reports it, so
 * ModuleFromAddress and GetModuleFileNameA resolve the same loaded objects.
 */
#include "platform/shell/Shell.h"

#include <dlfcn.h>
#include <link.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/file/EarlierSettings.h"
#include "platform/file/Xdg.h"

namespace shell {
namespace {

// Cuts to size − 1 characters plus a NUL and then returns size rather than the copied count, so a
// caller can tell the name was cut; a null or zero-size buffer gives 0.
DWORD CopyName(const std::string& name, LPSTR out, DWORD size) {
  if (out == nullptr || size == 0) {
    return 0;
  }
  if (name.size() >= size) {
    std::memcpy(out, name.data(), size - 1);
    out[size - 1] = '\0';
    return size;
  }
  std::memcpy(out, name.c_str(), name.size() + 1);
  return static_cast<DWORD>(name.size());
}

std::string ProgramPath() {
  char buffer[PATH_MAX];
  // readlink writes no NUL, so the length it returns bounds the string; failure gives an empty
  // name.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

}  // namespace

BOOL SHGetSpecialFolderPathA(HWND /*owner*/, LPSTR path, int csidl, BOOL create) {
  if (path == nullptr || csidl != CSIDL_APPDATA) {
    return FALSE;
  }
  const std::filesystem::path folder = file::SettingsHome();
  const std::string text = folder.string();
  // The path plus its NUL must fit the caller's MAX_PATH buffer, so a length of exactly MAX_PATH
  // is already too long.
  if (text.size() >= MAX_PATH) {
    return FALSE;
  }
  std::error_code ec;
  if (create) {
    std::filesystem::create_directories(folder, ec);
  }
  // Checked even after creating, because create_directories reports failure only through ec.
  if (!std::filesystem::is_directory(folder, ec)) {
    return FALSE;
  }
  // Whatever could not be moved is reported and stays at the old place; the
  // folder itself is the answer either way.
  file::MoveEarlierSettings(file::ConfigHome(), folder);
  std::memcpy(path, text.c_str(), text.size() + 1);
  return TRUE;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR out, DWORD size) {
  if (module == nullptr) {
    const std::string program = ProgramPath();
    return program.empty() ? 0 : CopyName(program, out, size);
  }
  Dl_info info{};
  link_map* map = nullptr;
  if (::dladdr1(module, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
      map == nullptr) {
    return 0;
  }
  // The main program's link map entry has an empty name, so its path comes from /proc/self/exe
  // instead.
  if (map->l_name == nullptr || map->l_name[0] == '\0') {
    return GetModuleFileNameA(nullptr, out, size);  // the program itself
  }
  std::error_code ec;
  const std::filesystem::path name = std::filesystem::absolute(map->l_name, ec);
  // When absolute fails, the name as the linker recorded it is returned.
  return CopyName(ec ? std::string(map->l_name) : name.string(), out, size);
}

HMODULE ModuleFromAddress(const void* address) {
  Dl_info info{};
  if (address == nullptr || ::dladdr(address, &info) == 0) {
    return nullptr;
  }
  return static_cast<HMODULE>(info.dli_fbase);
}

void Sleep(DWORD ms) {
  if (ms == INFINITE) {
    for (;;) {
      ::pause();
    }
  }
  // 1500 ms becomes 1 s and 500000000 ns.
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // nanosleep stores the time still remaining in left, so after a signal the sleep resumes with
  // only what was left.
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace shell
