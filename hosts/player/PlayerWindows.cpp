/*
 * Creates the main and editor windows and stores this object in each window's user data, so the
 * static procedures can find it. Each query takes a fresh snapshot from the source and answers
 * from it. The main window handles queries, menu commands, the refresh timer and the close and
 * show requests. The editor fills the entry-information record. Text answers are addresses of
 * strings kept in m_kept.
 */
#include "hosts/player/PlayerWindows.h"

#include <cstring>

#include "platform/user/User.h"
#include "plugins/sonvirahelper/PlayerQueries.h"

namespace player {
namespace {

constexpr std::size_t kKeptTexts = 16;
constexpr UINT_PTR kRefreshTimer = 1;

// Null before Create attaches the object, for example during the creation messages, and after
// Destroy detaches it; the procedures then fall through to DefWindowProcA.
PlayerWindows* OwnerOf(HWND hwnd) {
  return reinterpret_cast<PlayerWindows*>(user::GetWindowLongPtrA(hwnd, user::GWLP_USERDATA));
}

// The registration result is ignored, so this always returns true; a failed class shows up when
// CreateWindowExA returns null.
bool RegisterOnce(const char* name, user::WNDPROC proc) {
  user::WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  // 0 also when this process registered it before: the procedure is the same.
  user::RegisterClassA(&wc);
  return true;
}

}  // namespace

PlayerWindows::PlayerWindows(PlayerSource& source) : m_source(source) {}

PlayerWindows::~PlayerWindows() {
  Destroy();
}

bool PlayerWindows::Create() {
  RegisterOnce(sonvira::kPlayerClass, &CALLBACK_MainProc);
  RegisterOnce(sonvira::kEditorClass, &CALLBACK_EditorProc);
  m_main = user::CreateWindowExA(0, sonvira::kPlayerClass, "varnex-player", user::WS_POPUP, 0, 0,
                                 275, 116, nullptr, nullptr, nullptr, nullptr);
  m_editor = user::CreateWindowExA(0, sonvira::kEditorClass, "Playlist Editor", user::WS_POPUP, 0,
                                   116, 275, 116, nullptr, nullptr, nullptr, nullptr);
  // When only one window was made, it is destroyed too, so the object never has just one window.
  if (m_main == nullptr || m_editor == nullptr) {
    Destroy();
    return false;
  }
  user::SetWindowLongPtrA(m_main, user::GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  user::SetWindowLongPtrA(m_editor, user::GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return true;
}

void PlayerWindows::Destroy() {
  for (HWND* window : {&m_main, &m_editor}) {
    if (*window != nullptr) {
      // The object is detached before DestroyWindow, so messages sent during destruction do not
      // reach it.
      user::SetWindowLongPtrA(*window, user::GWLP_USERDATA, 0);
      user::DestroyWindow(*window);
      *window = nullptr;
    }
  }
}

void PlayerWindows::RefreshEvery(UINT ms) {
  // The timer's WM_TIMER reaches CALLBACK_MainProc, which calls the source's Refresh.
  if (m_main != nullptr) user::SetTimer(m_main, kRefreshTimer, ms, nullptr);
}

LRESULT PlayerWindows::Keep(const std::optional<std::string>& text) {
  if (!text) return 0;
  // Asking for the same text again reuses the last entry. Only the seventeenth different text
  // drops the oldest. A deque keeps references to its other elements valid on push_back and
  // pop_front, so earlier answers stay readable.
  if (m_kept.empty() || m_kept.back() != *text) {
    m_kept.push_back(*text);
    if (m_kept.size() > kKeptTexts) m_kept.pop_front();
  }
  return reinterpret_cast<LRESULT>(m_kept.back().c_str());
}

LRESULT PlayerWindows::Answer(LPARAM code, WPARAM data) {
  // A copy is taken, so changes made by onCompose below do not show in this answer.
  const PlayerState state = m_source.Current();
  switch (code) {
    case sonvira::kQueryVersion:
      return static_cast<LRESULT>(state.version);
    case sonvira::kQueryPosition:
      return static_cast<LRESULT>(state.positionMs);
    case sonvira::kQueryEntryIndex:
      return state.index;
    case sonvira::kQueryTrackInfo:
      // The sample-rate query marks the start of a screen.
      if (data == sonvira::kTrackSampleRate && onCompose) onCompose();
      return data == sonvira::kTrackSampleRate ? state.sampleRate
             : data == sonvira::kTrackBitRate  ? state.bitRate
             : data == sonvira::kTrackChannels ? state.channels
                                               : 0;
    case sonvira::kQueryWindow:
      // The editor's handle is given only when the state says the editor is named and the window
      // still exists; otherwise 0, and the helper has to find the editor by its class.
      return data == sonvira::kWindowPlaylistEditor && state.editorNamed && user::IsWindow(m_editor)
                 ? reinterpret_cast<LRESULT>(m_editor)
                 : 0;
    case sonvira::kQueryEntryFile:
      // Only the current entry is answered. Other indexes, and a missing text, answer 0.
      return static_cast<int>(data) == state.index ? Keep(state.fileName) : 0;
    case sonvira::kQueryEntryTitle:
      return static_cast<int>(data) == state.index ? Keep(state.title) : 0;
    default:
      return 0;
  }
}

LRESULT PlayerWindows::FillEntryInfo(LPARAM record) {
  auto* info =
      reinterpret_cast<sonvira::PlaylistEntryInfo*>(record);  // NOLINT(performance-no-int-to-ptr)
  if (info == nullptr) return 0;
  const PlayerState state = m_source.Current();
  // The record is filled only for the current entry, and 1 is returned then; otherwise 0.
  if (info->index != state.index) return 0;
  // At most size - 1 bytes are copied, so the record's last byte stays as the caller set it. A
  // missing title copies the empty text.
  std::strncpy(info->title, state.title.value_or("").c_str(), sizeof info->title - 1);
  std::strncpy(info->length, state.length.c_str(), sizeof info->length - 1);
  return 1;
}

LRESULT PlayerWindows::CALLBACK_MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  PlayerWindows* self = OwnerOf(hwnd);
  // The message carries the code in lParam and the data in wParam.
  if (self != nullptr && msg == sonvira::WM_PLAYER_QUERY) return self->Answer(lParam, wParam);
  if (self != nullptr && msg == user::WM_COMMAND) {
    self->m_source.Command(wParam);
    return 0;
  }
  if (self != nullptr && msg == user::WM_TIMER && wParam == kRefreshTimer) {
    self->m_source.Refresh();
    return 0;
  }
  // Returning 0 keeps DefWindowProcA from destroying the window. Without a handler, the message
  // falls through and the window is destroyed.
  if (self != nullptr && msg == user::WM_CLOSE && self->onClose) {
    self->onClose();
    return 0;
  }
  // Only a request to show, not to hide, reaches onShow.
  if (self != nullptr && msg == user::WM_SHOWWINDOW && wParam != FALSE && self->onShow) {
    self->onShow();
    return 0;
  }
  return user::DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT PlayerWindows::CALLBACK_EditorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  PlayerWindows* self = OwnerOf(hwnd);
  if (self != nullptr && msg == sonvira::WM_PLAYER_QUERY && wParam == sonvira::kEditorEntryInfo) {
    return self->FillEntryInfo(lParam);
  }
  return user::DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace player
