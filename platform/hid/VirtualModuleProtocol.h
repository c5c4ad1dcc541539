#pragma once
// Wire protocol between the virtual display module (varnex-lcd) and the HID
// layer's virtual backend. The module plays the part of the USB chip: each
// connection is one open handle on the device, as a program would open a HID
// device node.
//
// Transport: a Unix socket of type SOCK_SEQPACKET (message boundaries kept) at
// VirtualModuleSocketPath(). While the module is "unplugged" the socket file
// does not exist and every connection is closed, so clients see removal as
// end-of-file and re-plugging as the file appearing again.
//
// Messages, first byte the type:
//   module -> client  'H' vendor(u16 LE) product(u16 LE) inputLength(u16 LE)
//                     sent once, right after the connection is accepted.
//   module -> client  'B': sent instead of the greeting while another
//                     connection is open; the module then closes this one.
//                     The module serves one open at a time, as the chip's
//                     driver does, and a client treats 'B' as that driver's
//                     EBUSY (retrying until the holder lets go).
//   client -> module  'O' followed by exactly 8 bytes: one output report.
//   module -> client  'A' status(u8, 0 = taken): the output report was
//                     decoded; a write is synchronous until its 'A' arrives,
//                     as the chip's SET_REPORT transfer is.
//   module -> client  'I' followed by inputLength bytes: one input report,
//                     sent to every connected client.
// A message of another type or length is ignored by the receiver.
//
// The control socket (VirtualModuleControlPath()) is a SOCK_STREAM socket with
// one text command per line (the `varnex-lcd ctl` commands); the answer ends
// with a line "ok" or "error: <text>".

#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "platform/file/Xdg.h"

namespace hid::virtual_module {

inline constexpr char kHello = 'H';
inline constexpr char kBusy = 'B';
inline constexpr char kOutput = 'O';
inline constexpr char kAck = 'A';
inline constexpr char kInput = 'I';
inline constexpr std::size_t kOutputReportLength = 8;
inline constexpr std::size_t kHelloLength = 7;

// $VARNEX_LCD_SOCKET when set (tests and several modules side by side), else
// the runtime folder's "lcd.sock".
inline std::filesystem::path VirtualModuleSocketPath() {
  if (const char* path = std::getenv("VARNEX_LCD_SOCKET"); path != nullptr && *path != '\0') {
    return path;
  }
  return file::RuntimeDir() / "lcd.sock";
}

// The data socket's path with ".ctl" appended.
inline std::filesystem::path VirtualModuleControlPath() {
  auto path = VirtualModuleSocketPath();
  path += ".ctl";
  return path;
}

}  // namespace hid::virtual_module
