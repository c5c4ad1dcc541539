#include "hosts/lcdproc/internal/DisplayTurns.h"

#include <strings.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <utility>

#include "clientkit/CanvasSurface.h"
#include "clientkit/Display.h"
#include "clientkit/Ownership.h"
#include "platform/com/Com.h"
#include "platform/file/SharedFile.h"
#include "platform/gdi/Gdi.h"
#include "platform/profile/Profile.h"
#include "platform/shell/Shell.h"
#include "platform/user/User.h"

namespace lcdproc {
namespace {

constexpr UINT kMsgDecide = 0x8000 + 1;
constexpr UINT kMsgPicture = 0x8000 + 2;
constexpr UINT kMsgAsk = 0x8000 + 3;
constexpr UINT kMsgEnd = 0x8000 + 4;
constexpr UINT_PTR kYieldTimer = 1;

// After another program asked for the display, a free display is left to
// it for as long as its Lock may go on retrying (about 10.2 s).
constexpr auto kYield = std::chrono::seconds(11);

DisplayTurns* g_turns = nullptr;  // the one instance: the window's owner

std::string SettingsFile(const char* name) {
  char folder[MAX_PATH] = {};
  shell::SHGetSpecialFolderPathA(nullptr, folder, shell::CSIDL_APPDATA, TRUE);
  return std::string(folder) + "/" + name;
}

std::string DefaultApp() {
  char value[260] = {};
  profile::GetPrivateProfileStringA("General", "DefaultApp", "", value, sizeof value,
                                    SettingsFile("Varnex.ini").c_str());
  return value;
}

// A program's name as holder records and DefaultApp give it: the file name,
// without a ".exe", without regard to case.
std::string ProgramName(std::string path) {
  path = std::filesystem::path(path).filename().string();
  if (path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".exe") == 0) {
    path.resize(path.size() - 4);
  }
  std::transform(path.begin(), path.end(), path.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return path;
}

// The program named by the holder record (its third field).
std::string HolderProgram() {
  file::SharedFile lock;
  if (lock.Open(SettingsFile("Varnex.lck").c_str(), file::Access::kSharedReader) != ERROR_SUCCESS) {
    return {};
  }
  char text[10000] = {};
  DWORD read = 0;
  lock.Read(text, 9999, &read);
  const std::string record(text);
  const auto first = record.find('\t');
  const auto second = first == std::string::npos ? first : record.find('\t', first + 1);
  return second == std::string::npos ? std::string() : record.substr(second + 1);
}

}  // namespace

DisplayTurns::DisplayTurns(HWND programWindow, std::string programPath)
    : m_programWindow(programWindow), m_programPath(std::move(programPath)) {}

DisplayTurns::~DisplayTurns() {
  End();
  std::lock_guard lock(m_mutex);
  if (m_pending != nullptr) gdi::DeleteObject(m_pending);
}

bool DisplayTurns::Start() {
  if (g_turns != nullptr) return false;
  g_turns = this;
  std::mutex ready;
  std::unique_lock wait(ready);
  bool made = false;
  bool done = false;
  std::condition_variable madeSignal;
  m_thread = std::thread([&] {
    com::CoInitialize(nullptr);
    user::WNDCLASSA wc{};
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = kDisplayWindowClass;
    user::RegisterClassA(&wc);
    m_window = user::CreateWindowExA(0, kDisplayWindowClass, kDisplayWindowCaption, 0, 0, 0, 128,
                                     64, nullptr, nullptr, nullptr, nullptr);
    bool running = false;
    if (m_window != nullptr) {
      m_varnex = std::make_unique<clientkit::CVarnexX>();
      running = m_varnex->CreateAtRunTime(m_window);
    }
    {
      // Start's locals are not touched after this.
      std::lock_guard lock(ready);
      made = running;
      done = true;
      madeSignal.notify_one();
    }
    if (running) Run();
    if (m_window != nullptr) user::DestroyWindow(m_window);
    m_varnex.reset();
    com::CoUninitialize();
  });
  madeSignal.wait(wait, [&] { return done; });
  m_started = made;
  if (!made) {
    wait.unlock();
    m_thread.join();
    g_turns = nullptr;
  }
  return made;
}

void DisplayTurns::Run() {
  user::MSG msg{};
  while (user::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    user::TranslateMessage(&msg);
    user::DispatchMessageA(&msg);
  }
}

LRESULT DisplayTurns::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  DisplayTurns* self = g_turns;
  if (self == nullptr) return user::DefWindowProcA(hwnd, msg, wParam, lParam);
  switch (msg) {
    case kMsgDecide:
      self->Decide();
      return 0;
    case kMsgPicture:
      self->SendPicture();
      return 0;
    case kMsgAsk:
      self->m_asked = true;
      self->Decide();
      return 0;
    case kMsgEnd:
      if (self->m_held) self->GiveBack();
      user::PostQuitMessage(0);
      return 0;
    case user::WM_TIMER:
      if (wParam == kYieldTimer) {
        user::KillTimer(hwnd, kYieldTimer);
        self->Decide();
      }
      return 0;
    case user::WM_CLOSE:
      // Another program takes the display: let go, serve on.
      self->LetGo();
      return 0;
    default:
      return user::DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

void DisplayTurns::Want(Demand demand) {
  {
    std::lock_guard lock(m_mutex);
    m_demand = demand;
  }
  if (m_started) user::PostMessageA(m_window, kMsgDecide, 0, 0);
}

void DisplayTurns::Show(HBITMAP picture) {
  {
    std::lock_guard lock(m_mutex);
    if (m_pending != nullptr) gdi::DeleteObject(m_pending);  // a newer one came first
    m_pending = picture;
  }
  if (m_started) user::PostMessageA(m_window, kMsgPicture, 0, 0);
}

void DisplayTurns::HolderChanged() {
  if (m_started) user::PostMessageA(m_window, kMsgDecide, 0, 0);
}

void DisplayTurns::TakeOnRequest() {
  if (m_started) user::PostMessageA(m_window, kMsgAsk, 0, 0);
}

void DisplayTurns::End() {
  if (!m_started || m_ended) return;
  m_ended = true;
  user::PostMessageA(m_window, kMsgEnd, 0, 0);
  m_thread.join();
  if (m_current != nullptr) gdi::DeleteObject(m_current);
  m_current = nullptr;
  g_turns = nullptr;
}

std::vector<std::string> DisplayTurns::TakeKeys() {
  std::lock_guard lock(m_mutex);
  std::vector<std::string> keys(m_keys.begin(), m_keys.end());
  m_keys.clear();
  return keys;
}

bool DisplayTurns::IsDefaultApp() const {
  const std::string value = DefaultApp();
  return !value.empty() && strcasecmp(value.c_str(), m_programPath.c_str()) == 0;
}

bool DisplayTurns::HolderIsDefaultApp() const {
  const std::string value = DefaultApp();
  return !value.empty() && ProgramName(value) == ProgramName(HolderProgram());
}

// Decides whether the display should be the program's now: the steps of
// every change of the screens, of the lock file, and of a yield's end.
void DisplayTurns::Decide() {
  Demand demand;
  {
    std::lock_guard lock(m_mutex);
    demand = m_demand;
  }
  const bool alertCame = demand == Demand::kAlert && m_decided != Demand::kAlert;
  m_decided = demand;
  if (m_held) {
    // Step 1: held without a screen that wants it: given back, unless asked
    // for or this program is the default application (it then shows the
    // time).
    if (demand == Demand::kNone && !m_asked && !IsDefaultApp()) GiveBack();
    return;
  }
  // Step 2: asked for, or an alert: taken from anyone.
  if (m_asked || alertCame) {
    TakeDisplay();
    return;
  }
  if (demand == Demand::kNone) return;
  // Step 3: info and foreground take a free display, or the default
  // application's; a display just yielded to another program stays free
  // for it while its Lock may still be retrying.
  const std::string lockPath = SettingsFile("Varnex.lck");
  if (file::IsHeldByWriter(lockPath.c_str())) {
    if (HolderIsDefaultApp()) TakeDisplay();
    return;
  }
  if (std::chrono::steady_clock::now() < m_yieldedUntil) {
    user::SetTimer(m_window, kYieldTimer, 1000, nullptr);
    return;
  }
  TakeDisplay();
}

bool DisplayTurns::TakeDisplay() {
  bool owner = false;
  {
    std::lock_guard lock(m_arbiterMutex);
    owner = m_varnex->Lock(kDisplayWindowClass, kDisplayWindowCaption, kExeName) != FALSE;
  }
  if (!owner) return false;
  // A new server control for this turn; its keys come on its reading thread.
  clientkit::SinkKeyPress(m_window, clientkit::kOrvaneChildId, [this](SHORT key) {
    std::string name;
    {
      std::lock_guard lock(m_arbiterMutex);
      if (m_varnex) name = m_varnex->GetFunctionFromKey(key);
    }
    {
      std::lock_guard lock(m_mutex);
      if (m_keys.size() < 64) m_keys.push_back(std::move(name));
    }
    user::PostMessageA(m_programWindow, kMsgKeys, 0, 0);
  });
  m_orvane = std::make_unique<clientkit::COrvaneX>();
  m_orvane->CreateAtRunTime(m_window);
  m_held = true;
  user::PostMessageA(m_programWindow, kMsgHeld, 1, 0);
  // The newest picture at once.
  if (m_current != nullptr) {
    std::lock_guard lock(m_mutex);
    if (m_pending == nullptr) std::swap(m_pending, m_current);
  }
  SendPicture();
  return true;
}

void DisplayTurns::SendPicture() {
  HBITMAP picture = nullptr;
  {
    std::lock_guard lock(m_mutex);
    picture = std::exchange(m_pending, nullptr);
  }
  if (picture == nullptr) return;
  if (m_current != nullptr) gdi::DeleteObject(m_current);
  m_current = picture;
  if (!m_held || !m_orvane) return;
  // The server converts the picture at once; the copy it wraps goes with it.
  const gdi::Bitmap* pixels = gdi::BitmapOf(m_current);
  if (pixels == nullptr) return;
  const HBITMAP copy = gdi::CreateBitmapHandle(*pixels);
  com::Ptr<com::IDispatch> wrapped = clientkit::MakeBitmapPicture(copy);
  if (!wrapped) {
    gdi::DeleteObject(copy);
    return;
  }
  m_orvane->SetBitmap(wrapped.Get());  // a dispatch error is dropped: the next picture comes
}

void DisplayTurns::LetGo() {
  if (!m_held) return;
  // The server control goes first: the device is free for the new holder.
  m_orvane.reset();
  {
    std::lock_guard lock(m_arbiterMutex);
    m_varnex->Unlock();
  }
  m_held = false;
  m_asked = false;
  m_yieldedUntil = std::chrono::steady_clock::now() + kYield;
  user::PostMessageA(m_programWindow, kMsgHeld, 0, 0);
}

void DisplayTurns::GiveBack() {
  // As every client ends its turn: blank, off, the lock, the default
  // application.
  if (m_orvane) {
    clientkit::SendBlankPicture(*m_orvane);
    m_orvane->SwitchOff();
  }
  m_orvane.reset();
  {
    std::lock_guard lock(m_arbiterMutex);
    m_varnex->Unlock();
    m_varnex->StartDefaultApp(m_programPath.c_str());
  }
  m_held = false;
  m_asked = false;
  user::PostMessageA(m_programWindow, kMsgHeld, 0, 0);
}

}  // namespace lcdproc
