#include "apps/quorbit/PickerScreen.h"

#include <cctype>

#include "apps/quorbit/QuorbitResources.h"
#include "clientkit/CanvasSurface.h"
#include "clientkit/Display.h"
#include "clientkit/FittedText.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/ResourceTable.h"
#include "platform/user/User.h"

namespace quorbit {
namespace {

constexpr int kTop = 10;  // the first row, below the title tab

bool EndsWithMp3(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".mp3";
}

// Copies bitmap resource `id` (black and white pixels alike) into the
// square cell of side `cell` at (left, top), inset by half the room it
// leaves.
void DrawIcon(HDC dc, HINSTANCE module, int id, int left, int top, int cell) {
  const HBITMAP icon = gdi::LoadBitmapA(module, gdi::MAKEINTRESOURCEA(static_cast<WORD>(id)));
  if (icon == nullptr) return;
  gdi::BITMAP size{};
  gdi::GetObjectA(icon, sizeof size, &size);
  const int inset = (cell - size.bmWidth) / 2;
  const HDC source = gdi::CreateCompatibleDC(dc);
  const HGDIOBJ old = gdi::SelectObject(source, icon);
  gdi::BitBlt(dc, left + inset, top + inset, size.bmWidth, size.bmHeight, source, 0, 0,
              gdi::SRCCOPY);
  gdi::SelectObject(source, old);
  gdi::DeleteDC(source);
  gdi::DeleteObject(icon);
}

}  // namespace

std::string ShortenedName(const std::string& name, int maxRows) {
  const size_t limit = static_cast<size_t>(maxRows > 2 ? 5 * maxRows : 20 * maxRows);
  if (name.size() <= limit) return name;
  size_t cut = limit;
  // Back to the start of the character the cut would fall into.
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut) + "...";
}

int IconFor(const Entry& entry, int rowHeight) {
  if (entry.directory) {
    return rowHeight >= 16   ? IDB_FOLDER16
           : rowHeight >= 12 ? IDB_FOLDER12
           : rowHeight >= 8  ? IDB_FOLDER8
           : rowHeight >= 6  ? IDB_FOLDER6
                             : 0;
  }
  if (EndsWithMp3(entry.name)) {
    return rowHeight >= 16   ? IDB_NOTE16
           : rowHeight >= 12 ? IDB_NOTE12
           : rowHeight >= 8  ? IDB_NOTE8
                             : 0;
  }
  return 0;
}

void DrawPage(HDC dc, const FileBrowser& browser, HINSTANCE module) {
  const int rows = browser.maxRows;
  const int h = RowHeight(rows);
  for (int r = 0; r < rows && browser.topIndex + r < browser.Count(); ++r) {
    const int index = browser.topIndex + r;
    const Entry& entry = browser.Entries()[static_cast<size_t>(index)];
    const int top = kTop + r * h;
    // Step 1 and 2: the name, shortened, fitted into its column.
    const std::string shown = ShortenedName(entry.name, rows);
    clientkit::DrawFittedText(dc, 2 * h, top, 128, top + h - 1, shown.c_str(),
                              clientkit::kFitCapDefault);
    // Step 3: the type icon, centred by its inset.
    if (const int icon = IconFor(entry, h); icon != 0) DrawIcon(dc, module, icon, h, top, h);
    // Step 4: the mark, nested outlines in the black pen and white brush
    // that close into a disc.
    if (index == browser.selIndex) {
      const int rings = (h - 3) / 2;
      for (int i = 0; i < rings; ++i) {
        gdi::Ellipse(dc, 3 + i, 12 + r * h + i, h - 1 - i, 8 + (r + 1) * h - i);
      }
    }
  }
}

void PushPage(FileBrowser& browser, HWND list, clientkit::COrvaneX& server, bool reload,
              HINSTANCE module) {
  // Step 2: the entries, mirrored in the list. They come in the list's own
  // order, so each string goes to the end.
  if (reload) {
    browser.LoadDirectory();
    user::SendMessageA(list, user::LB_RESETCONTENT, 0, 0);
    for (const Entry& entry : browser.Entries()) {
      user::SendMessageA(list, user::LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.name.c_str()));
    }
  }
  // Step 3.
  browser.ClampSelection();
  user::SendMessageA(list, user::LB_SETCURSEL, static_cast<WPARAM>(browser.ListSelection()), 0);
  // Steps 4 to 6.
  clientkit::CanvasSurface canvas(IDB_BACKGROUND, module);
  browser.PageToSelection();
  DrawPage(canvas.Dc(), browser, module);
  // Step 7.
  clientkit::SendCanvasToDisplay(server, canvas);
}

}  // namespace quorbit
