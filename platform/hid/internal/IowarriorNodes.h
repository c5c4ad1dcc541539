#pragma once
// The IO-Warrior driver's device nodes as the backend sees them: a list of
// paths and an open that identifies the node. The kernel implementation works
// on /dev/usb/iowarrior*; tests put a fake in its place.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/hid/Backend.h"

namespace hid {

class IowarriorNodes {
 public:
  struct Opened {
    int error = 0;  // errno of the failed open or identification; 0 on success
    DeviceInfo info;
    std::unique_ptr<DeviceHandle> handle;
  };

  virtual ~IowarriorNodes() = default;

  // The node paths present now, ordered by their number.
  virtual std::vector<std::string> List() = 0;

  // Opens the node for reading and writing and identifies it. EBUSY means
  // that another program holds it (the driver allows one open at a time).
  virtual Opened Open(const std::string& path) = 0;
};

// The kernel's nodes "iowarrior<N>" in `folder`.
std::unique_ptr<IowarriorNodes> KernelIowarriorNodes(std::filesystem::path folder = "/dev/usb");

}  // namespace hid
