#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/user/MessageBoxLog.h"
#include "platform/user/Presentation.h"
#include "platform/user/User.h"

namespace user {
namespace {

std::mutex& LogMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::vector<MessageBoxRecord>& Log() {
  static auto* log = new std::vector<MessageBoxRecord>;
  return *log;
}

// Headless nobody is there to choose: the first button answers.
int FirstButton(UINT type) {
  switch (type & 0xF) {
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO:
      return IDYES;
    case MB_RETRYCANCEL:
      return IDRETRY;
    default:
      return IDOK;
  }
}

// The box on the desktop: the thread goes on handling its messages (its
// other windows' timers, sends from other threads) until the person
// answers, as in a modal dialog.
int AskOnDesktop(Presentation& desktop, HWND owner, const MessageBoxRecord& record) {
  struct Answer {
    bool given = false;
    int button = IDCANCEL;
  };
  auto answer = std::make_shared<Answer>();
  desktop.ShowMessageBox(owner, record.text, record.caption, record.type, [answer](int button) {
    answer->given = true;
    answer->button = button;
    PostMessageA(nullptr, WM_NULL, 0, 0);  // wakes the loop below
  });
  const bool ownerWasEnabled = owner != nullptr && EnableWindow(owner, FALSE) == FALSE;
  while (!answer->given) {
    MSG msg{};
    if (GetMessageA(&msg, nullptr, 0, 0) == FALSE) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (ownerWasEnabled) {
    EnableWindow(owner, TRUE);
  }
  return answer->given ? answer->button : FirstButton(record.type);
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  MessageBoxRecord record{caption != nullptr ? caption : "Error", text != nullptr ? text : "",
                          type};
  std::fprintf(stderr, "%s: %s\n", record.caption.c_str(), record.text.c_str());
  {
    std::lock_guard lock(LogMutex());
    Log().push_back(record);
  }
  if (auto* desktop = CurrentPresentation()) {
    return AskOnDesktop(*desktop, owner, record);
  }
  return FirstButton(type);
}

std::vector<MessageBoxRecord> RecordedMessageBoxes() {
  std::lock_guard lock(LogMutex());
  return Log();
}

void ClearRecordedMessageBoxes() {
  std::lock_guard lock(LogMutex());
  Log().clear();
}

}  // namespace user
