// Starting programs and opening documents with the verb "open".

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/Shell.h"
#include "platform/shell/internal/CommandLine.h"

extern char** environ;

namespace shell {
namespace {

constexpr std::intptr_t kStarted = 42;  // any value above 32 means success

HINSTANCE Result(std::intptr_t code) {
  // The platform's result convention: a number dressed as a handle.
  return reinterpret_cast<HINSTANCE>(code);  // NOLINT(performance-no-int-to-ptr)
}

bool VerbIsOpen(LPCSTR verb) {
  if (verb == nullptr) return true;
  const std::string_view v(verb);
  return v.size() == 4 && (v[0] | 0x20) == 'o' && (v[1] | 0x20) == 'p' && (v[2] | 0x20) == 'e' &&
         (v[3] | 0x20) == 'n';
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A program the system can start: executable, and an ELF image or a script
// naming its interpreter. The execute bit alone says little: every file on
// an exFAT or NTFS stick carries it, and media there must still open with
// their application. A file we may run but not read is taken as a program.
bool IsProgram(const std::string& path) {
  if (!IsExecutableFile(path)) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == EACCES;
  char start[4] = {};
  ssize_t n = 0;
  do {
    n = ::read(fd, start, sizeof start);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  const std::string_view head(start, n > 0 ? static_cast<size_t>(n) : 0);
  return head.starts_with(
             "\x7f"
             "ELF") ||
         head.starts_with("#!");
}

// A bare program name is looked up along PATH, as a shell would do, but by
// us: nothing of the name is ever interpreted.
std::optional<std::string> SearchPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    const std::string candidate = (dir.empty() ? std::string(".") : std::string(dir)) + "/" + name;
    if (IsExecutableFile(candidate)) {
      return candidate;
    }
    if (colon == std::string_view::npos) {
      return std::nullopt;
    }
    dirs.remove_prefix(colon + 1);
  }
}

// A program named by `name`: an existing path, or a bare name along PATH.
std::optional<std::string> FindProgram(const std::string& name) {
  std::error_code ec;
  if (name.empty()) return std::nullopt;
  if (std::filesystem::exists(name, ec)) return name;
  if (name.find('/') != std::string::npos) return std::nullopt;
  return SearchPath(name);
}

std::intptr_t ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return SE_ERR_FNF;
    case ENOTDIR:
      return SE_ERR_PNF;
    case EACCES:
    case EPERM:
      return SE_ERR_ACCESSDENIED;
    case ENOEXEC:
    case ELIBBAD:
    case ETXTBSY:
      return ERROR_BAD_FORMAT;
    case ENOMEM:
    case EAGAIN:
      return SE_ERR_OOM;
    default:
      return 0;  // the platform's "out of resources"
  }
}

// Owns what posix_spawn needs, prepared before the fork so the forked
// process only makes system calls.
class SpawnSetup {
 public:
  SpawnSetup(const std::string& directory) {
    posix_spawn_file_actions_init(&m_actions);
    posix_spawnattr_init(&m_attr);
    if (!directory.empty()) {
      m_ok = posix_spawn_file_actions_addchdir_np(&m_actions, directory.c_str()) == 0;
    }
    // The started program gets none of our descriptors beyond stdin, stdout
    // and stderr, an empty signal mask and default signal handling.
    m_ok = m_ok && posix_spawn_file_actions_addclosefrom_np(&m_actions, 3) == 0;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    m_ok = m_ok && posix_spawnattr_setsigmask(&m_attr, &none) == 0 &&
           posix_spawnattr_setsigdefault(&m_attr, &all) == 0 &&
           posix_spawnattr_setflags(
               &m_attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID) == 0;
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&m_actions);
    posix_spawnattr_destroy(&m_attr);
  }
  bool Ok() const { return m_ok; }
  const posix_spawn_file_actions_t* Actions() const { return &m_actions; }
  const posix_spawnattr_t* Attr() const { return &m_attr; }

 private:
  posix_spawn_file_actions_t m_actions;
  posix_spawnattr_t m_attr;
  bool m_ok = true;
};

// Starts `program` with `args` detached: an intermediate child spawns it and
// exits at once, so the program is re-parented away from us and leaves no
// zombie behind. posix_spawn reports a failed exec synchronously; the
// intermediate passes that result back through a pipe.
std::intptr_t StartDetached(const std::string& program, const std::vector<std::string>& args,
                            const std::string& directory) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const auto& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  const SpawnSetup setup(directory);
  if (!setup.Ok()) {
    return SE_ERR_OOM;
  }
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    return SE_ERR_OOM;
  }
  const pid_t intermediate = ::fork();
  if (intermediate < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return SE_ERR_OOM;
  }
  if (intermediate == 0) {
    pid_t started = 0;
    int error = ::posix_spawn(&started, program.c_str(), setup.Actions(), setup.Attr(), argv.data(),
                              environ);
    while (::write(report[1], &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(0);
  }
  ::close(report[1]);
  int error = EIO;
  ssize_t n = 0;
  do {
    n = ::read(report[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  while (::waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (n != static_cast<ssize_t>(sizeof error)) {
    return SE_ERR_OOM;
  }
  return error == 0 ? kStarted : ErrorFromErrno(error);
}

}  // namespace

HINSTANCE ShellExecuteA(HWND /*owner*/, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                        LPCSTR directory, INT /*show*/) {
  if (!VerbIsOpen(verb)) {
    return Result(SE_ERR_NOASSOC);
  }
  if (file == nullptr || file[0] == '\0') {
    return Result(SE_ERR_FNF);
  }
  const std::string workDir = directory != nullptr ? directory : "";
  std::error_code ec;
  if (!workDir.empty() && !std::filesystem::is_directory(workDir, ec)) {
    return Result(SE_ERR_PNF);
  }

  // 1. Find the file: as given, else a bare name along PATH.
  std::string path = file;
  std::optional<std::vector<std::string>> commandWords;
  if (!std::filesystem::exists(path, ec)) {
    auto found = FindProgram(path);
    if (!found) {
      // 1a. A command line ("env VAR=1 player", "flatpak run org.app @@u %1
      // @@"), as a desktop entry's association gives one: its first word is
      // the program, the others its arguments.
      std::vector<std::string> words = SplitCommandLine(path);
      if (words.empty() || !(found = FindProgram(words.front()))) {
        return Result(SE_ERR_FNF);
      }
      words.erase(words.begin());
      commandWords = std::move(words);
    }
    path = *found;
  }

  // The working folder changes before the program is loaded: keep the
  // program's own name independent of it.
  path = std::filesystem::absolute(path, ec).string();

  // 2. A program starts directly with its own arguments; a command line's
  // words come first, taking the parameters where they ask for the file.
  std::vector<std::string> parameterArgs =
      parameters != nullptr ? SplitCommandLine(parameters) : std::vector<std::string>{};
  if (IsProgram(path)) {
    if (commandWords) parameterArgs = WithParameters(*commandWords, parameterArgs);
    std::vector<std::string> args{path};
    args.insert(args.end(), parameterArgs.begin(), parameterArgs.end());
    return Result(StartDetached(path, args, workDir));
  }
  if (commandWords) {
    return Result(ERROR_BAD_FORMAT);  // only a program takes arguments
  }

  // 3. Documents and folders go to the desktop's opener, by absolute path so
  // the working folder cannot change what is opened and no name reads as an
  // option.
  const auto opener = SearchPath("xdg-open");
  if (!opener) {
    return Result(SE_ERR_NOASSOC);
  }
  return Result(StartDetached(*opener, {"xdg-open", path}, workDir));
}

}  // namespace shell
