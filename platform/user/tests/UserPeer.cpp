// user_peer: a second process of the suite for the tests that cross
// processes. It owns one top-level window and pumps its messages.
//
//   user_peer CLASS CAPTION [--visible] [--keep-on-close] [--icon]
//             [--report FILE] [--go FILE --close-other CLASS CAPTION]
//             [--control CLSID ID]...
//
// WM_CLOSE destroys the window and ends the program (with --keep-on-close it
// is answered with 7 and the window stays). With --close-other, the peer
// waits for FILE to exist without taking any message, then sends WM_CLOSE to
// the other window: two peers doing so at once are each blocked in
// SendMessageA while the other's request arrives. Lines in the report file
// tell what happened. Each --control hosts a new object of class CLSID (from
// the registry the peer inherits) as its window's child ID. A watchdog ends
// the peer with code 3 after 30 s.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/com/Guid.h"
#include "platform/user/ControlHost.h"
#include "platform/user/NotifyIcon.h"
#include "platform/user/User.h"

using namespace user;

namespace {

std::string g_report;
bool g_keepOnClose = false;
bool g_sending = false;  // inside this peer's own SendMessageA

void Report(const std::string& line) {
  if (g_report.empty()) {
    return;
  }
  if (FILE* f = std::fopen(g_report.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

LRESULT PeerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      Report(std::string("close in-send=") + (InSendMessage() ? "1" : "0") +
             (g_sending ? " while-sending" : ""));
      if (g_keepOnClose) {
        return 7;
      }
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_COMMAND:
      Report("command " + std::to_string(LOWORD(wParam)));
      return 0;
    case WM_APP + 100:
      Report("tray " + std::to_string(wParam) + " " + std::to_string(lParam));
      return 1;
    case WM_POWERBROADCAST:
      Report("power " + std::to_string(wParam) + " " + std::to_string(lParam) +
             " in-send=" + (InSendMessage() ? "1" : "0"));
      return 5;
    case WM_TIMER:
      if (wParam == 99) {
        std::fprintf(stderr, "user_peer: watchdog\n");
        std::_Exit(3);
      }
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: user_peer CLASS CAPTION [options]\n");
    return 2;
  }
  bool visible = false;
  bool icon = false;
  std::string go;
  std::string otherClass;
  std::string otherCaption;
  bool closeOther = false;
  std::vector<std::pair<com::CLSID, int>> controls;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--visible") {
      visible = true;
    } else if (arg == "--keep-on-close") {
      g_keepOnClose = true;
    } else if (arg == "--icon") {
      icon = true;
    } else if (arg == "--report" && i + 1 < argc) {
      g_report = argv[++i];
    } else if (arg == "--go" && i + 1 < argc) {
      go = argv[++i];
    } else if (arg == "--control" && i + 2 < argc && com::ParseGuid(argv[i + 1])) {
      controls.emplace_back(*com::ParseGuid(argv[i + 1]), std::atoi(argv[i + 2]));
      i += 2;
    } else if (arg == "--close-other" && i + 2 < argc) {
      closeOther = true;
      otherClass = argv[++i];
      otherCaption = argv[++i];
    } else {
      std::fprintf(stderr, "user_peer: unknown argument %s\n", arg.c_str());
      return 2;
    }
  }

  WNDCLASSA wc{};
  wc.lpfnWndProc = PeerProc;
  wc.lpszClassName = argv[1];
  if (RegisterClassA(&wc) == 0) {
    std::fprintf(stderr, "user_peer: the class %s is taken\n", argv[1]);
    return 2;
  }
  HWND hwnd = CreateWindowExA(0, argv[1], argv[2], WS_POPUP | (visible ? WS_VISIBLE : 0), 10, 20,
                              200, 100, nullptr, nullptr, nullptr, nullptr);
  if (hwnd == nullptr) {
    return 4;
  }
  SetTimer(hwnd, 99, 30000, nullptr);
  for (const auto& [clsid, id] : controls) {
    if (CreateControl(clsid, "", WS_VISIBLE, RECT{0, 0, 20, 20}, hwnd, id) == nullptr) {
      return 6;
    }
  }
  if (icon) {
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = hwnd;
    data.uID = 1;
    data.uFlags = NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = WM_APP + 100;
    std::snprintf(data.szTip, sizeof data.szTip, "Open %s with doubleclick", argv[2]);
    Shell_NotifyIconA(NIM_ADD, &data);
  }
  Report("ready");

  if (closeOther) {
    // No message is taken before the send: the other side's request waits
    // in this thread's queue until SendMessageA below handles it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    HWND other = nullptr;
    while (std::chrono::steady_clock::now() < deadline &&
           (!std::filesystem::exists(go) ||
            (other = FindWindowA(otherClass.c_str(), otherCaption.c_str())) == nullptr)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (other == nullptr) {
      return 5;
    }
    g_sending = true;
    const LRESULT result = SendMessageA(other, WM_CLOSE, 0, 0);
    g_sending = false;
    Report("sent result=" + std::to_string(result));
  }

  MSG msg{};
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    DispatchMessageA(&msg);
  }
  Report("quit");
  return 0;
}
