#include "plugins/sonvirahelper/internal/DrawingThread.h"

#include <string>

#include "clientkit/CanvasSurface.h"
#include "clientkit/Display.h"
#include "platform/shell/Library.h"
#include "platform/shell/Shell.h"
#include "plugins/sonvirahelper/internal/PlayerScreen.h"

namespace sonvira {
namespace {

// One more use of the library that holds this code, for a thread that must
// outlive the program's own use of it; null when the code is not in a
// library that can be loaded (linked into a program).
HMODULE PinOwnLibrary() {
  char path[MAX_PATH] = {};
  const HMODULE self = shell::ModuleFromAddress(reinterpret_cast<const void*>(&DrawingThreadProc));
  if (shell::GetModuleFileNameA(self, path, MAX_PATH) == 0) return nullptr;
  char program[MAX_PATH] = {};
  shell::GetModuleFileNameA(nullptr, program, MAX_PATH);
  if (std::string(path) == program) return nullptr;
  return shell::LoadLibraryA(path);
}

}  // namespace

DrawingThreadControl::DrawingThreadControl()
    : threadDone(sys::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

DrawingThreadControl::~DrawingThreadControl() {
  if (threadDone != nullptr) sys::CloseHandle(threadDone);
}

DWORD DrawingThreadProc(LPVOID argument) {
  // Step 1: only its own argument, then a second's pause.
  auto* data = dynamic_cast<CMyThreadData*>(static_cast<CThreadArgument*>(argument));
  if (data == nullptr) return 1;
  const std::shared_ptr<DrawingThreadControl> control = data->m_control;
  const HMODULE library = data->m_hLibrary;
  shell::Sleep(1000);

  // Step 2: a fresh screen per cycle.
  while (control->threadRunning.load() != 0) {
    {
      clientkit::CanvasSurface canvas(IDB_SCREEN_BACKGROUND);
      ComposePlayerScreen(data->m_hPlayer, canvas.Dc());
      const std::lock_guard lock(control->controls);
      if (control->threadRunning.load() == 0) break;
      clientkit::SendCanvasToDisplay(*data->m_pOrvane, canvas);
    }
    shell::Sleep(200);
  }

  // Step 3: the display blank and off, unless the window stopped waiting
  // and its controls are gone.
  {
    const std::lock_guard lock(control->controls);
    if (control->dialogClosing.load() == 0) {
      clientkit::SendBlankPicture(*data->m_pOrvane);
      data->m_pOrvane->SwitchOff();
    }
  }

  // Step 4.
  delete data;
  sys::SetEvent(control->threadDone);
  if (library != nullptr) sys::FreeLibraryAndExitThread(library, 0);
  return 0;
}

void DrawingThread::Start(clientkit::COrvaneX* orvane, HWND player) {
  m_control = std::make_shared<DrawingThreadControl>();
  auto* data = new CMyThreadData(orvane, player, m_control, PinOwnLibrary());
  const sys::HANDLE thread =
      sys::CreateThread(&DrawingThreadProc, static_cast<CThreadArgument*>(data), nullptr);
  if (thread == nullptr) {
    if (data->m_hLibrary != nullptr) shell::FreeLibrary(data->m_hLibrary);
    delete data;
    m_control->threadRunning = 0;
    sys::SetEvent(m_control->threadDone);
    return;
  }
  sys::SetThreadPriority(thread, sys::THREAD_PRIORITY_HIGHEST);
  sys::CloseHandle(thread);
}

void DrawingThread::RequestStop() {
  if (m_control) m_control->threadRunning = 0;
}

bool DrawingThread::Stop(DWORD waitMs) {
  if (!m_control) return true;
  m_control->threadRunning = 0;
  const bool ended = sys::WaitForSingleObject(m_control->threadDone, waitMs) == sys::WAIT_OBJECT_0;
  {
    // A thread that is calling the controls now finishes that call first.
    const std::lock_guard lock(m_control->controls);
    m_control->dialogClosing = 1;
  }
  m_control.reset();
  return ended;
}

}  // namespace sonvira
