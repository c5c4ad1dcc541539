#pragma once
// The drive slots of the clock frame: which volumes get one of the four
// 32-column slots in rows 32 to 63, and where the legend goes.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace halvent {

// What a volume answers: its slot label and its sizes in bytes.
struct DriveReading {
  std::string label;
  ULONGLONG freeBytesAvailable = 0;  // free for the user
  ULONGLONG totalBytes = 0;
  ULONGLONG totalFreeBytes = 0;
};

// Asks the volume that stands for a drive letter ('C' to 'Z'); nothing when
// there is none or it cannot be queried.
using DriveQuery = std::function<std::optional<DriveReading>(char letter)>;

// The system's volumes (see sys::Volumes), listed once when the query is made.
DriveQuery SystemDriveQuery();

struct DriveSlot {
  int right = 0;  // the slot's right edge X: 36, 68, 100 or 132
  std::string label;
  std::string freeText;
  double usedFraction = 0;  // (total - total free) / total
};

inline constexpr int kFirstSlotRight = 36;
inline constexpr int kSlotWidth = 32;
inline constexpr int kMaxSlots = 4;

struct DriveSlotPlan {
  std::vector<DriveSlot> slots;
  // Left edge of the "used" / "free" legend in the slot after the last one;
  // none when all four slots are taken.
  std::optional<int> legendLeft;
};

// Steps through the letters "C" to "Z" while a slot is free: a letter that
// does not answer takes no slot; a volume of total size 0 ends the scan.
DriveSlotPlan PlanDriveSlots(const DriveQuery& query);

}  // namespace halvent
