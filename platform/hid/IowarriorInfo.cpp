/*
 * Turns the driver's info record into a DeviceInfo, giving an empty one when vendor or product
 * exceed 16 bits or the interface is not the special-mode one; the report size is clamped to the
 * WORD maximum.
 */
#include "platform/hid/internal/IowarriorInfo.h"

#include <algorithm>
#include <limits>

namespace hid {

DeviceInfo DecodeIowarriorInfo(const IowarriorInfo& info) {
  constexpr std::uint32_t kMax = std::numeric_limits<WORD>::max();
  if (info.vendor > kMax || info.product > kMax || info.if_num != kSpecialModeInterface) {
    return {};
  }
  return {static_cast<WORD>(info.vendor), static_cast<WORD>(info.product),
          static_cast<WORD>(std::min(info.report_size, kMax))};
}

}  // namespace hid
