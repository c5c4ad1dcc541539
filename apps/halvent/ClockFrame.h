#pragma once
// What the clock frame shows, drawn onto a canvas that holds background 131:
// the time, the processor load with its bar, and the drive slots with their
// pies and legend.

#include <optional>
#include <string>

#include "apps/halvent/DriveSlots.h"
#include "platform/Types.h"

namespace halvent {

// The load text and bar are drawn only when there is a load.
void DrawClockFrame(HDC dc, const std::string& timeText, std::optional<int> load,
                    const DriveSlotPlan& drives);

// One drive's slot: its area cleared, label, free-space text and pie.
void DrawDriveSlot(HDC dc, const DriveSlot& slot);

// The local time as "%H:%M:%S"; empty when it cannot be had.
std::string TimeText();

}  // namespace halvent
