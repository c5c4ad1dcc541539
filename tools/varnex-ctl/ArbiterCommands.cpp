/*
 * Implements the display-lock commands of varnex-ctl. Status reads the lock file, reports whether
 * a writer holds it and splits its record on TABs into class, caption and program. Hold creates a
 * window and locks the display through ArbiterControl under that window's class and caption. It
 * then pumps messages until the window is asked to close and unlocks, printing each step through
 * Say; the g_stamp flag switches Say to timestamped lines. Key validates a key code and prints the
 * function name that ArbiterControl maps it to.
 */
#include "tools/varnex-ctl/ArbiterCommands.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file/SharedFile.h"
#include "platform/shell/Shell.h"
#include "platform/user/Messages.h"
#include "platform/user/User.h"
#include "tools/display-client/ArbiterControl.h"
#include "tools/display-client/ClientWindow.h"

namespace ctl {

// main's help prints this between its own commands and --help, so these lines keep the same column
// layout.
const char kArbiterHelp[] =
    "  status                  the display lock: its file, whether a program holds it\n"
    "                          now, and the holder record (class, caption, program)\n"
    "  hold --class C --caption T --exe E [--stamp]\n"
    "                          a minimal client: a window with that class and caption\n"
    "                          (class \"#32770\": a dialog) takes the display through\n"
    "                          the VarnexX control and prints\n"
    "                          \"owner\" or \"refused\"; when its window is asked to close\n"
    "                          it prints \"closed\" and gives the display back. --stamp\n"
    "                          starts each line with the monotonic clock in microseconds\n"
    "  key CODE                the function name the key map gives the key CODE\n"
    "                          (-32768 to 32767); a program bound to it is started\n";

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int Usage(const char* problem) {
  std::fprintf(stderr, "varnex-ctl: %s (see varnex-ctl --help)\n", problem);
  return kUsage;
}

// The buffer is preset to "/" and the call's return value is not consulted, so the path is built
// from whatever the buffer holds afterwards.
std::string LockFilePath() {
  char folder[MAX_PATH] = "/";
  shell::SHGetSpecialFolderPathA(nullptr, folder, shell::CSIDL_APPDATA, TRUE);
  return std::string(folder) + "/Varnex.lck";
}

// Control characters made visible, so that a record's exact bytes show.
std::string Visible(const std::string& text) {
  // Backslashes are doubled so they can't be mistaken for escapes. Bytes below 0x20 and 0x7F
  // become \xHH, so "A<TAB>B" prints as A\x09B. Bytes from 0x80 up pass through unchanged.
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

bool g_stamp = false;

// The flush makes each word reach a reading pipe at once, so a waiting process sees "owner" while
// Hold's message loop is still running.
void Say(const char* word) {
  if (g_stamp) {
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    std::printf("%lld %s\n", static_cast<long long>(now.count()), word);
  } else {
    std::printf("%s\n", word);
  }
  std::fflush(stdout);
}

}  // namespace

// Always exits 0: a missing or unreadable lock file is reported on the record line instead.
int Status() {
  const std::string path = LockFilePath();
  std::printf("file\t%s\n", path.c_str());
  std::printf("held\t%s\n", file::IsHeldByWriter(path.c_str()) ? "yes" : "no");
  file::SharedFile reader;
  const LONG opened = reader.Open(path.c_str(), file::Access::kSharedReader);
  if (opened != ERROR_SUCCESS) {
    std::printf("record\tnone (the file cannot be read: error %ld)\n", static_cast<long>(opened));
    return kOk;
  }
  // Reading at most 9999 of 10000 bytes leaves a NUL after the data. If Read fails, read stays 0
  // and the record is empty.
  std::string buffer(10000, '\0');
  DWORD read = 0;
  reader.Read(buffer.data(), 9999, &read);
  buffer.resize(read);
  buffer.resize(std::strlen(buffer.c_str()));  // the text ends at the first NUL
  std::printf("record\t%s\n", Visible(buffer).c_str());
  // For "Cls<TAB>Cap<TAB>app" this prints class Cls, caption Cap and program app. For
  // "Cls<TAB>Cap" the second find fails, the caption runs to the end and program is empty.
  const std::size_t first = buffer.find('\t');
  if (first == std::string::npos) {
    std::printf("names no window (no TAB)\n");
    return kOk;
  }
  const std::size_t second = buffer.find('\t', first + 1);
  std::printf("class\t%s\n", Visible(buffer.substr(0, first)).c_str());
  std::printf("caption\t%s\n",
              Visible(buffer.substr(first + 1, second == std::string::npos ? std::string::npos
                                                                           : second - first - 1))
                  .c_str());
  std::printf("program\t%s\n",
              second == std::string::npos ? "" : Visible(buffer.substr(second + 1)).c_str());
  return kOk;
}

// argc and argv cover only the words after hold. Options come in any order, a repeated option
// keeps its last value, and an option with no word after it is rejected as unexpected.
int Hold(int argc, char** argv) {
  const char* windowClass = nullptr;
  const char* caption = nullptr;
  const char* exe = nullptr;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--stamp") {
      g_stamp = true;
    } else if ((arg == "--class" || arg == "--caption" || arg == "--exe") && i + 1 < argc) {
      (arg == "--class" ? windowClass : arg == "--caption" ? caption : exe) = argv[++i];
    } else {
      return Usage(("hold: unexpected argument '" + arg + "'").c_str());
    }
  }
  if (windowClass == nullptr || caption == nullptr || exe == nullptr) {
    return Usage("hold needs --class, --caption and --exe");
  }

  display_client::ClientWindow window;
  if (!window.Create(windowClass, caption)) {
    std::fprintf(stderr, "varnex-ctl: %s\n", window.LastError().c_str());
    return kFailed;
  }
  display_client::ArbiterControl control;
  if (!control.Ready()) {
    std::fprintf(stderr, "varnex-ctl: %s\n", control.LastError().c_str());
    return kFailed;
  }
  switch (control.Lock(windowClass, caption, exe)) {
    case display_client::LockOutcome::kOwner:
      break;
    case display_client::LockOutcome::kRefused:
      Say("refused");
      return kFailed;
    case display_client::LockOutcome::kFailed:
      std::fprintf(stderr, "varnex-ctl: %s\n", control.LastError().c_str());
      return kFailed;
  }
  Say("owner");
  user::MSG msg{};
  // Ends on a close request or when GetMessageA returns 0 (quit) or -1 (error); in each case the
  // display is then given back.
  while (!window.CloseRequested() && user::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    user::TranslateMessage(&msg);
    user::DispatchMessageA(&msg);
  }
  Say("closed");
  if (!control.Unlock()) {
    std::fprintf(stderr, "varnex-ctl: %s\n", control.LastError().c_str());
    return kFailed;
  }
  return kOk;
}

// The empty check is needed because strtol on "" returns 0 with end at the terminator. The range
// keeps the SHORT cast below from wrapping.
int Key(const char* code) {
  char* end = nullptr;
  const long value = std::strtol(code, &end, 10);
  if (code[0] == '\0' || *end != '\0' || value < -32768 || value > 32767) {
    return Usage("CODE must be a number from -32768 to 32767");
  }
  display_client::ArbiterControl control;
  std::string name;
  if (!control.Ready() || !control.GetFunctionFromKey(static_cast<SHORT>(value), &name)) {
    std::fprintf(stderr, "varnex-ctl: %s\n", control.LastError().c_str());
    return kFailed;
  }
  std::printf("%s\n", name.c_str());
  return kOk;
}

}  // namespace ctl
