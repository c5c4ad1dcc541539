#pragma once
// What the kernel's IO-Warrior driver tells about one of its nodes through
// the IOW_GETINFO request. The driver keeps this layout out of its user-space
// headers, so it is declared here from the driver's structure.

#include <sys/ioctl.h>

#include <cstddef>
#include <cstdint>

#include "platform/hid/Backend.h"

namespace hid {

struct IowarriorInfo {
  std::uint32_t vendor;
  std::uint32_t product;
  std::uint8_t serial[9];
  std::uint32_t revision;
  std::uint32_t speed;
  std::uint32_t power;
  std::uint32_t if_num;
  std::uint32_t report_size;  // interrupt-in packet size: the input report length
};
static_assert(sizeof(IowarriorInfo) == 40);
static_assert(offsetof(IowarriorInfo, revision) == 20);
static_assert(offsetof(IowarriorInfo, report_size) == 36);

inline constexpr unsigned long kIowGetInfo = _IOR(0xC0, 3, IowarriorInfo);

// The chip's second interface, the one of its special modes (LCD, IIC, RC5);
// the first one drives its pins.
inline constexpr std::uint32_t kSpecialModeInterface = 1;

// The device identity the controller keeps: vendor and product ids, and the
// interrupt-in packet size as the input report length (8 on the chip's
// special-mode interface). Only the special-mode interface stands for the
// display: any other interface, like values past 16 bits that cannot be a
// USB id, gives a zero identity, which matches nothing.
DeviceInfo DecodeIowarriorInfo(const IowarriorInfo& info);

}  // namespace hid
