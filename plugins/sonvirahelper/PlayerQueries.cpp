#include "plugins/sonvirahelper/PlayerQueries.h"

#include <cstring>

#include "platform/user/User.h"

namespace sonvira {

LRESULT QueryPlayer(HWND player, LPARAM code, WPARAM data) {
  return user::SendMessageA(player, WM_PLAYER_QUERY, data, code);
}

HWND FindPlaylistEditor(HWND player) {
  if (QueryPlayer(player, kQueryVersion) >= kVersionNamingEditor) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the player answers with a handle
    if (auto named =
            reinterpret_cast<HWND>(QueryPlayer(player, kQueryWindow, kWindowPlaylistEditor))) {
      return named;
    }
  }
  return user::FindWindowA(kEditorClass, nullptr);
}

const char* EntryFileName(HWND player, LRESULT index) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the player answers with an address
  return reinterpret_cast<const char*>(
      QueryPlayer(player, kQueryEntryFile, static_cast<WPARAM>(index)));
}

const char* EntryTitle(HWND player, LRESULT index) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the player answers with an address
  return reinterpret_cast<const char*>(
      QueryPlayer(player, kQueryEntryTitle, static_cast<WPARAM>(index)));
}

bool IsStream(const char* fileName) {
  return fileName != nullptr && std::strncmp(fileName, "http://", 7) == 0;
}

}  // namespace sonvira
