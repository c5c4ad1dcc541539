#include "apps/halvent/ClockFrame.h"

#include <cstdio>

#include "apps/halvent/PieGeometry.h"
#include "clientkit/FittedText.h"
#include "platform/gdi/Gdi.h"
#include "platform/sys/Sys.h"

namespace halvent {
namespace {

using clientkit::DrawFittedText;
using clientkit::kFitCapDefault;

constexpr COLORREF kGrey = RGB(128, 128, 128);

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  gdi::MoveToEx(dc, x1, y1, nullptr);
  gdi::LineTo(dc, x2, y2);
}

// "CPU Usage n%" and the bar below it: a box from (0, 26) to (127, 31) with
// a tick in rows 28 and 29 on every even column up to the load's share.
void DrawLoad(HDC dc, int load) {
  char text[32];
  std::snprintf(text, sizeof text, "CPU Usage %d%%", load);
  DrawFittedText(dc, 0, 14, 128, 25, text, kFitCapDefault);
  gdi::MoveToEx(dc, 0, 26, nullptr);
  gdi::LineTo(dc, 127, 26);
  gdi::LineTo(dc, 127, 31);
  gdi::LineTo(dc, 0, 31);
  gdi::LineTo(dc, 0, 26);
  const int last = LoadBarLastTick(load);
  for (int x = 2; last > 0 && x <= last; x += 2) {
    Line(dc, x, 28, x, 30);
  }
}

}  // namespace

void DrawDriveSlot(HDC dc, const DriveSlot& slot) {
  const int x = slot.right;
  // Step 1: the slot shrunk by a pixel on every side, cleared.
  RECT area{x - kSlotWidth, 32, x, 64};
  gdi::InflateRect(&area, -1, -1);
  gdi::FillRect(dc, &area, static_cast<HBRUSH>(gdi::GetStockObject(gdi::WHITE_BRUSH)));
  // Steps 2 and 3: label and free space.
  DrawFittedText(dc, x - 36, 39, 128, 49, slot.label.c_str(), kFitCapDefault);
  DrawFittedText(dc, x - 27, 55, 128, 66, slot.freeText.c_str(), kFitCapDefault);
  // Steps 4 to 7: a white circle in the grey pen, then the used sector in
  // grey from three o'clock counterclockwise.
  const PieGeometry pie = PieFor(x, slot.usedFraction);
  HPEN pen = gdi::CreatePen(gdi::PS_SOLID, 1, kGrey);
  HBRUSH brush = gdi::CreateSolidBrush(kGrey);
  HGDIOBJ oldPen = gdi::SelectObject(dc, pen);
  gdi::Ellipse(dc, pie.square.left, pie.square.top, pie.square.right, pie.square.bottom);
  HGDIOBJ oldBrush = gdi::SelectObject(dc, brush);
  gdi::Pie(dc, pie.square.left, pie.square.top, pie.square.right, pie.square.bottom, pie.start.x,
           pie.start.y, pie.end.x, pie.end.y);
  gdi::SelectObject(dc, oldBrush);
  gdi::SelectObject(dc, oldPen);
  gdi::DeleteObject(brush);
  gdi::DeleteObject(pen);
}

void DrawClockFrame(HDC dc, const std::string& timeText, std::optional<int> load,
                    const DriveSlotPlan& drives) {
  DrawFittedText(dc, 64, 0, 128, 32, timeText.c_str(), kFitCapDefault);
  if (load) {
    DrawLoad(dc, *load);
  }
  for (const DriveSlot& slot : drives.slots) {
    DrawDriveSlot(dc, slot);
  }
  if (drives.legendLeft) {
    DrawFittedText(dc, *drives.legendLeft, 55, 128, 66, "free", kFitCapDefault);
    DrawFittedText(dc, *drives.legendLeft, 38, 128, 49, "used", kFitCapDefault);
  }
}

std::string TimeText() {
  const std::int64_t now = sys::_time64(nullptr);
  std::tm local{};
  char text[128];
  if (sys::_localtime64_s(&local, &now) != 0 ||
      sys::strftime(text, sizeof text, "%H:%M:%S", &local) == 0) {
    return "";
  }
  return text;
}

}  // namespace halvent
