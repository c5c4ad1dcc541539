#include "tools/varnex-ctl/ArbiterCommands.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/com/Com.h"
#include "platform/file/SharedFile.h"
#include "platform/shell/Shell.h"
#include "platform/user/Messages.h"
#include "platform/user/User.h"

namespace ctl {

const char kArbiterHelp[] =
    "  status                  the display lock: its file, whether a program holds it\n"
    "                          now, and the holder record (class, caption, program)\n"
    "  hold --class C --caption T --exe E [--stamp]\n"
    "                          a minimal client: a window with that class and caption\n"
    "                          takes the display through the VarnexX control and prints\n"
    "                          \"owner\" or \"refused\"; when its window is asked to close\n"
    "                          it prints \"closed\" and gives the display back. --stamp\n"
    "                          starts each line with the monotonic clock in microseconds\n"
    "  key CODE                the function name the key map gives the key CODE\n"
    "                          (-32768 to 32767); a program bound to it is started\n";

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// The control's published identity (its class and dispatch ids).
constexpr com::CLSID kClsidVarnexX = com::MakeGuid("{59BAFFEE-06F1-448E-B950-259E07E114BB}");
constexpr com::DISPID kDispidLock = 2;
constexpr com::DISPID kDispidUnlock = 3;
constexpr com::DISPID kDispidGetFunctionFromKey = 6;

// The window class a hold client uses when asked for an empty one (its
// record then matches windows of any class).
constexpr char kAnyClassWindow[] = "VarnexCtlHold";

int Usage(const char* problem) {
  std::fprintf(stderr, "varnex-ctl: %s (see varnex-ctl --help)\n", problem);
  return kUsage;
}

std::string LockFilePath() {
  char folder[MAX_PATH] = "/";
  shell::SHGetSpecialFolderPathA(nullptr, folder, shell::CSIDL_APPDATA, TRUE);
  return std::string(folder) + "/Varnex.lck";
}

// Control characters made visible, so that a record's exact bytes show.
std::string Visible(const std::string& text) {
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

// Initialises the component layer for this thread and creates the control.
class ControlClient {
 public:
  ControlClient() {
    m_initialised = com::SUCCEEDED(com::CoInitialize(nullptr));
    const HRESULT hr = com::CoCreateInstance(kClsidVarnexX, nullptr, com::CLSCTX_INPROC_SERVER,
                                             com::IID_IDispatch, m_control.PutVoid());
    if (com::FAILED(hr)) {
      const std::string why = com::GetLastErrorText();
      std::fprintf(stderr, "varnex-ctl: cannot create the VarnexX control: %s%s%s\n",
                   com::ResultText(hr).c_str(), why.empty() ? "" : ": ", why.c_str());
    }
  }
  ~ControlClient() {
    m_control.Reset();
    if (m_initialised) {
      com::CoUninitialize();
    }
  }
  ControlClient(const ControlClient&) = delete;
  ControlClient& operator=(const ControlClient&) = delete;

  com::IDispatch* Get() const { return m_control.Get(); }

  // Calls `id`; a failure is reported with the member's own description.
  HRESULT Call(com::DISPID id, std::initializer_list<com::Variant> args, com::VARIANT* result,
               const char* what) {
    std::string why;
    const HRESULT hr =
        com::InvokeById(m_control.Get(), id, com::DISPATCH_METHOD, args, result, &why);
    if (com::FAILED(hr)) {
      std::fprintf(stderr, "varnex-ctl: %s failed: %s%s%s\n", what, com::ResultText(hr).c_str(),
                   why.empty() ? "" : ": ", why.c_str());
    }
    return hr;
  }

 private:
  bool m_initialised = false;
  com::Ptr<com::IDispatch> m_control;
};

bool g_stamp = false;
bool g_closeRequested = false;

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

// The close request may come while Lock is still trying (another client
// asks at the same moment); it is remembered and answered once Lock is done.
LRESULT HoldWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == user::WM_CLOSE) {
    if (!g_closeRequested) {
      g_closeRequested = true;
      user::PostQuitMessage(0);
    }
    return 0;
  }
  return user::DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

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
  std::string buffer(10000, '\0');
  DWORD read = 0;
  reader.Read(buffer.data(), 9999, &read);
  buffer.resize(read);
  buffer.resize(std::strlen(buffer.c_str()));  // the text ends at the first NUL
  std::printf("record\t%s\n", Visible(buffer).c_str());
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

  user::WNDCLASSA wc{};
  wc.lpfnWndProc = &HoldWindowProc;
  wc.lpszClassName = windowClass[0] != '\0' ? windowClass : kAnyClassWindow;
  if (user::RegisterClassA(&wc) == 0) {
    std::fprintf(stderr, "varnex-ctl: cannot register the window class \"%s\"\n", wc.lpszClassName);
    return kFailed;
  }
  const HWND window = user::CreateWindowExA(0, wc.lpszClassName, caption, user::WS_POPUP, 0, 0, 100,
                                            100, nullptr, nullptr, nullptr, nullptr);
  if (window == nullptr) {
    std::fprintf(stderr, "varnex-ctl: cannot create the window \"%s\"\n", caption);
    return kFailed;
  }

  int status = kFailed;
  {
    ControlClient control;
    com::Variant owner;
    if (control.Get() != nullptr &&
        com::SUCCEEDED(control.Call(
            kDispidLock,
            {com::Variant(std::string_view(windowClass)), com::Variant(std::string_view(caption)),
             com::Variant(std::string_view(exe))},
            owner.Put(), "Lock"))) {
      if (owner.Type() == com::VT_BOOL && owner.Get().boolVal != com::VARIANT_FALSE) {
        Say("owner");
        user::MSG msg{};
        while (!g_closeRequested && user::GetMessageA(&msg, nullptr, 0, 0) > 0) {
          user::TranslateMessage(&msg);
          user::DispatchMessageA(&msg);
        }
        Say("closed");
        control.Call(kDispidUnlock, {}, nullptr, "Unlock");
        status = kOk;
      } else {
        Say("refused");
      }
    }
  }
  user::DestroyWindow(window);
  return status;
}

int Key(const char* code) {
  char* end = nullptr;
  const long value = std::strtol(code, &end, 10);
  if (code[0] == '\0' || *end != '\0' || value < -32768 || value > 32767) {
    return Usage("CODE must be a number from -32768 to 32767");
  }
  ControlClient control;
  if (control.Get() == nullptr) {
    return kFailed;
  }
  com::Variant name;
  if (com::FAILED(control.Call(kDispidGetFunctionFromKey, {com::Variant(static_cast<SHORT>(value))},
                               name.Put(), "GetFunctionFromKey"))) {
    return kFailed;
  }
  std::printf("%s\n",
              name.Type() == com::VT_BSTR ? com::Utf8FromBstr(name.Get().bstrVal).c_str() : "");
  return kOk;
}

}  // namespace ctl
