#include "platform/hid/BusyRetryBackend.h"
#include "platform/hid/Controller.h"
#include "platform/hid/IowarriorBackend.h"
#include "platform/hid/VirtualModuleBackend.h"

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
