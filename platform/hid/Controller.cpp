#include "platform/hid/Controller.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "platform/Diagnostics.h"
#include "platform/hid/internal/ChangeWindow.h"

namespace hid {

// How backend reports reach DeviceChange: at once, or through a hidden window
// of the creating thread.
struct Controller::Notifier {
  std::unique_ptr<ChangeWindow> window;
};

Expected<std::unique_ptr<Controller>> Controller::Create(ControllerConfig config) {
  std::unique_ptr<Controller> controller(new Controller(std::move(config)));
  if (Status started = controller->Start(); !started) {
    return Expected<std::unique_ptr<Controller>>::Failure(started.Error());
  }
  return controller;
}

Controller::Controller(ControllerConfig config)
    : m_config(std::move(config)), m_notifier(std::make_unique<Notifier>()) {}

Status Controller::Start() {
  Backend::ChangeCallback onChange;
  if (m_config.notifications == Notifications::ThreadMessages) {
    auto window = ChangeWindow::Create([this](bool forced) { DeviceChange(forced); });
    if (!window) {
      return Status::Failure(window.Error());
    }
    m_notifier->window = std::move(*window);
    // The first notification: handled when this thread first runs its
    // messages, and forced, so that the owner sees the devices once more
    // after its construction has finished.
    m_notifier->window->Post(true);
    onChange = [window = m_notifier->window.get()](bool forced) { window->Post(forced); };
  } else {
    onChange = [this, creator = std::this_thread::get_id()](bool forced) {
      if (std::this_thread::get_id() == creator) {
        DeviceChange(forced);
      }
    };
  }
  for (const auto& backend : m_config.backends) {
    if (Status watching = backend->StartWatching(onChange); !watching) {
      return watching;
    }
  }
  return Success();
}

Controller::~Controller() {
  // Reading threads and watchers may post to the window: they end first.
  for (const auto& device : m_devices) {
    device->StopReading();
    device->CloseHandles();
  }
  m_devices.clear();
  for (const auto& backend : m_config.backends) {
    backend->StopWatching();
  }
  m_notifier.reset();
}

void Controller::SetOnDeviceChange(DeviceChangeEvent handler) {
  m_onDeviceChange = std::move(handler);
  if (Enumerate() && m_onDeviceChange) {
    m_onDeviceChange(*this);
  }
  CloseUnclaimed();
}

void Controller::SetOnDeviceData(DeviceDataEvent handler) {
  {
    std::lock_guard lock(m_dataMutex);
    m_onDeviceData = std::move(handler);
  }
  for (const auto& device : m_devices) {
    if (device->m_claimed && device->IsPluggedIn()) {
      if (Status reading = StartReading(*device); !reading) {
        // The device stays claimed and takes output reports; its input
        // cannot be read.
        platform::Diagnose("HID device %s: %s", device->Path().c_str(), reading.Error().c_str());
      }
    }
  }
}

Status Controller::StartReading(Device& device) {
  // A reading thread that finds its device gone asks for an enumeration
  // through the creating thread's messages; scripted runs say themselves
  // when devices change.
  std::function<void()> onGone;
  if (m_notifier->window) {
    onGone = [window = m_notifier->window.get()] { window->Post(false); };
  }
  return device.StartReading([this] { return DataHandler(); }, std::move(onGone));
}

DeviceDataEvent Controller::DataHandler() const {
  std::lock_guard lock(m_dataMutex);
  return m_onDeviceData;
}

bool Controller::CheckOutByMatch(Device*& slot, const DeviceMatch& match) {
  for (auto it = m_devices.begin(); it != m_devices.end();) {
    Device& device = **it;
    if (device.m_claimed || !device.IsPluggedIn()) {
      ++it;
      continue;
    }
    if (!match(device)) {
      device.CloseHandles();
      ++it;
      continue;
    }
    if (!device.Reopen()) {
      // Taken by another program since it was listed, or gone: it comes back
      // as a new device when the enumeration can open it again.
      it = m_devices.erase(it);
      continue;
    }
    device.m_claimed = true;
    bool reading = false;
    {
      std::lock_guard lock(m_dataMutex);
      reading = static_cast<bool>(m_onDeviceData);
    }
    if (reading) {
      if (Status started = StartReading(device); !started) {
        // A device whose input cannot be read is not handed out.
        platform::Diagnose("HID device %s: %s", device.Path().c_str(), started.Error().c_str());
        device.m_claimed = false;
        device.CloseHandles();
        ++it;
        continue;
      }
    }
    slot = &device;
    return true;
  }
  return false;
}

void Controller::CheckIn(Device*& slot) {
  if (slot == nullptr) {
    return;
  }
  Device* device = std::exchange(slot, nullptr);
  device->StopReading();
  device->CloseHandles();
  device->m_claimed = false;
  if (!device->IsPluggedIn()) {
    std::erase_if(m_devices, [device](const auto& known) { return known.get() == device; });
  }
}

void Controller::DeviceChange(bool forced) {
  const bool changed = Enumerate();
  if ((changed || forced) && m_onDeviceChange) {
    m_onDeviceChange(*this);
  }
  CloseUnclaimed();
}

void Controller::CloseUnclaimed() {
  // The driver and the virtual module serve one open at a time: a handle
  // kept on a device nobody claimed would lock every other program out of
  // it. Claiming it later opens it again.
  for (const auto& device : m_devices) {
    if (!device->m_claimed) {
      device->CloseHandles();
    }
  }
}

std::size_t Controller::Count() const {
  return m_devices.size();
}

bool Controller::Enumerate() {
  bool changed = false;

  // Step 1: what every backend sees now, in merge order.
  std::vector<std::pair<Backend*, std::string>> present;
  for (const auto& backend : m_config.backends) {
    for (std::string& path : backend->PresentPaths()) {
      present.emplace_back(backend.get(), std::move(path));
    }
  }
  auto isPresent = [&present](const Device& device) {
    return std::any_of(present.begin(), present.end(), [&device](const auto& entry) {
      return entry.first == &device.m_backend && entry.second == device.Path();
    });
  };

  // Step 2: devices that are gone lose their handles; unclaimed ones leave
  // the list, claimed ones stay until their holder releases them.
  for (const auto& device : m_devices) {
    if (device->IsPluggedIn() && (!isPresent(*device) || !device->HandleConnected())) {
      device->MarkUnplugged();
      changed = true;
    }
  }
  std::erase_if(m_devices,
                [](const auto& device) { return !device->IsPluggedIn() && !device->m_claimed; });

  // Step 3: paths that no plugged-in device stands for are new devices, when
  // they can be opened and identified.
  for (auto& [backend, path] : present) {
    // Named captures: clang 14 cannot capture structured bindings.
    const bool known = std::any_of(
        m_devices.begin(), m_devices.end(), [backend = backend, &path = path](const auto& device) {
          return device->IsPluggedIn() && &device->m_backend == backend && device->Path() == path;
        });
    if (known) {
      continue;
    }
    OpenResult opened = backend->Open(path);
    if (opened.status != OpenStatus::Opened) {
      continue;
    }
    m_devices.push_back(std::unique_ptr<Device>(
        new Device(*backend, std::move(path), opened.info, std::move(opened.handle))));
    changed = true;
  }
  return changed;
}

}  // namespace hid
