#pragma once
// Headless message boxes are recorded so that tests can see what a user
// would have been shown.

#include <string>
#include <vector>

#include "platform/Types.h"

namespace user {

struct MessageBoxRecord {
  std::string caption;
  std::string text;
  UINT type = 0;
};

// Every message box shown in this process so far, oldest first.
std::vector<MessageBoxRecord> RecordedMessageBoxes();
void ClearRecordedMessageBoxes();

}  // namespace user
