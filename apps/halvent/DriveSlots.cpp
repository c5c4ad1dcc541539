/*
 * Maps drive letters to the system's volume list by position and fills up to four slots from left
 * to right. SystemDriveQuery lists the volumes once, and PlanDriveSlots asks the query letter by
 * letter.
 */
#include "apps/halvent/DriveSlots.h"

#include <memory>

#include "apps/halvent/FreeSpaceText.h"
#include "platform/sys/Sys.h"

namespace halvent {

DriveQuery SystemDriveQuery() {
  auto volumes = std::make_shared<const std::vector<sys::Volume>>(sys::Volumes());
  return [volumes](char letter) -> std::optional<DriveReading> {
    // 'C' is volume 0 and 'D' is volume 1. A letter below 'C' would wrap to a huge index, but the
    // first test refuses it before the index is used.
    const auto index = static_cast<std::size_t>(letter - 'C');
    if (letter < 'C' || index >= volumes->size()) {
      return std::nullopt;
    }
    const sys::Volume& volume = (*volumes)[index];
    sys::ULARGE_INTEGER available{};
    sys::ULARGE_INTEGER total{};
    sys::ULARGE_INTEGER totalFree{};
    if (!sys::GetDiskFreeSpaceExA(volume.mountPoint.c_str(), &available, &total, &totalFree)) {
      return std::nullopt;
    }
    return DriveReading{volume.label, available.QuadPart, total.QuadPart, totalFree.QuadPart};
  };
}

DriveSlotPlan PlanDriveSlots(const DriveQuery& query) {
  DriveSlotPlan plan;
  int right = kFirstSlotRight;
  // Right runs 36, 68, 100 and 132, and the value 164 ends the loop after four slots.
  for (char letter = 'C'; letter <= 'Z' && right < kFirstSlotRight + kMaxSlots * kSlotWidth;
       ++letter) {
    const auto reading = query(letter);
    if (!reading) {
      continue;
    }
    if (reading->totalBytes == 0) {
      break;
    }
    const double used = static_cast<double>(reading->totalBytes - reading->totalFreeBytes) /
                        static_cast<double>(reading->totalBytes);
    plan.slots.push_back(
        DriveSlot{right, reading->label, FormatFreeSpace(reading->freeBytesAvailable), used});
    right += kSlotWidth;
  }
  const int count = static_cast<int>(plan.slots.size());
  if (count < kMaxSlots) {
    // With two slots the legend starts at 2 * 32 + 4 = 68, inside the third slot.
    plan.legendLeft = count * kSlotWidth + 4;
  }
  return plan;
}

}  // namespace halvent
