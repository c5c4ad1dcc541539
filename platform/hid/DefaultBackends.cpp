/*
 * Builds the default configuration: the IO-Warrior backend before the virtual module backend, each
 * wrapped in a BusyRetryBackend, with changes delivered as thread messages.
 */
#include "platform/hid/BusyRetryBackend.h"
#include "platform/hid/Controller.h"
#include "platform/hid/VirtualModuleBackend.h"
#include "platform/hid/internal/IowarriorBackend.h"

namespace hid {

ControllerConfig DefaultControllerConfig() {
  ControllerConfig config;
  config.backends.push_back(
      std::make_shared<BusyRetryBackend>(std::make_shared<IowarriorBackend>()));
  config.backends.push_back(
      std::make_shared<BusyRetryBackend>(std::make_shared<VirtualModuleBackend>()));
  config.notifications = Notifications::ThreadMessages;
  return config;
}

}  // namespace hid
