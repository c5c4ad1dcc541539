#pragma once
// What SonviraHelper asks of the media player and what it sends it: the
// synchronous queries (message 1024 to the player's main window, data value
// in the first parameter, query code in the second, the answer as the
// message result), the entry-information request to the playlist editor,
// and the menu commands of the remote keys.
//
// The helper runs inside the player's process: addresses the player answers
// with, and the record handed to the editor, are valid on both sides.

#include <cstddef>
#include <cstdint>

#include "platform/Types.h"
#include "platform/user/Messages.h"

namespace sonvira {

// The message of every query and of the editor request.
inline constexpr UINT WM_PLAYER_QUERY = user::WM_USER;

// Query codes (second parameter) and the data values they take.
inline constexpr LPARAM kQueryVersion = 0;       // data 0: the player's version number
inline constexpr LPARAM kQueryPosition = 105;    // data 0: playback position in ms
inline constexpr LPARAM kQueryEntryIndex = 125;  // data 0: index of the current entry
inline constexpr LPARAM kQueryTrackInfo = 126;   // data 0, 1, 2: sample rate, bit rate, channels
inline constexpr LPARAM kQueryEntryFile = 211;   // data entry: address of its file name, or 0
inline constexpr LPARAM kQueryEntryTitle = 212;  // data entry: address of its title, or 0
inline constexpr LPARAM kQueryWindow = 260;      // data 1: the playlist editor's window, or 0
inline constexpr WPARAM kTrackSampleRate = 0;
inline constexpr WPARAM kTrackBitRate = 1;
inline constexpr WPARAM kTrackChannels = 2;
inline constexpr WPARAM kWindowPlaylistEditor = 1;

// Players from this version on name their playlist editor through
// kQueryWindow; older ones are found by the editor's window class.
inline constexpr LRESULT kVersionNamingEditor = 0x2900;

// The player's windows, by class.
inline constexpr char kPlayerClass[] = "Winamp v1.x";
inline constexpr char kEditorClass[] = "Winamp PE";

// The editor request: first parameter kEditorEntryInfo, second the address
// of a zero-filled PlaylistEntryInfo with `index` set; the editor fills
// `title` and `length` before the call returns.
inline constexpr WPARAM kEditorEntryInfo = 200;

struct PlaylistEntryInfo {
  std::int32_t index;  // the entry asked about
  char title[256];     // NUL-terminated (not used)
  char length[16];     // "m:ss", NUL-terminated
};
static_assert(sizeof(PlaylistEntryInfo) == 276);
static_assert(offsetof(PlaylistEntryInfo, title) == 4);
static_assert(offsetof(PlaylistEntryInfo, length) == 260);

// Menu commands (WM_COMMAND, posted to the player's main window, command
// identifier in the first parameter, 0 in the second).
inline constexpr WPARAM kCommandPrevious = 40044;
inline constexpr WPARAM kCommandPlay = 40045;
inline constexpr WPARAM kCommandPause = 40046;
inline constexpr WPARAM kCommandStop = 40047;
inline constexpr WPARAM kCommandNext = 40048;
inline constexpr WPARAM kCommandVolumeUp = 40058;
inline constexpr WPARAM kCommandVolumeDown = 40059;
inline constexpr WPARAM kCommandFastForward = 40060;
inline constexpr WPARAM kCommandRewind = 40061;

// One query: blocks until the player's thread has answered.
LRESULT QueryPlayer(HWND player, LPARAM code, WPARAM data = 0);

// The playlist editor's window: by kQueryWindow from a player of version
// kVersionNamingEditor or later, by its class otherwise or when the player
// names none. Null when there is none.
HWND FindPlaylistEditor(HWND player);

// The file name, or title, of entry `index` as the player answers it: a
// NUL-terminated string of the player's, or null.
const char* EntryFileName(HWND player, LRESULT index);
const char* EntryTitle(HWND player, LRESULT index);

// Whether a file name names a stream: it begins with "http://" (exactly).
bool IsStream(const char* fileName);

}  // namespace sonvira
