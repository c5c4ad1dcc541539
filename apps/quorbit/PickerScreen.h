#pragma once
// The picker's screen: one page of the current directory on the display's
// 128 × 64 canvas below the title tab, a row per entry with a mark column,
// an icon column and the name.
//
//   rowHeight = 54 / maxRows; row r spans y 10 + r·rowHeight to
//   9 + (r+1)·rowHeight; mark in x 0 .. rowHeight−1, icon in rowHeight ..
//   2·rowHeight−1, name from 2·rowHeight to the right edge.

#include <string>

#include "apps/quorbit/FileBrowser.h"
#include "clientkit/COrvaneX.h"
#include "platform/Types.h"

namespace quorbit {

// Bitmap resources of the type icons (one bit per pixel).
inline constexpr int IDB_FOLDER16 = 133;
inline constexpr int IDB_FOLDER12 = 136;
inline constexpr int IDB_FOLDER8 = 137;
inline constexpr int IDB_FOLDER6 = 138;
inline constexpr int IDB_NOTE16 = 139;
inline constexpr int IDB_NOTE12 = 140;
inline constexpr int IDB_NOTE8 = 141;

inline int RowHeight(int maxRows) {
  return 54 / maxRows;
}

// The name as a row shows it: cut after 5·maxRows bytes (20·maxRows for
// maxRows 2 or less) with "..." appended when it is longer. A cut never
// splits a UTF-8 character.
std::string ShortenedName(const std::string& name, int maxRows);

// The icon resource of `entry` in rows `rowHeight` high; 0 for none.
int IconFor(const Entry& entry, int rowHeight);

// Draws rows topIndex … of `browser` (its page already chosen) on `dc`,
// which holds the background; icons come from `module`'s resources.
void DrawPage(HDC dc, const FileBrowser& browser, HINSTANCE module);

// RedrawScreen after its field exchange: with `reload` the directory read
// again and mirrored in the sorted list box `list`; the selection clamped
// and shown in the list; the page chosen, drawn on background 130 of
// `module` and handed to `server`, also when the list is empty.
void PushPage(FileBrowser& browser, HWND list, clientkit::COrvaneX& server, bool reload,
              HINSTANCE module);

}  // namespace quorbit
