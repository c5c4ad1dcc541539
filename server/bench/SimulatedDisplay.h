#pragma once
// Benchmark support: the device component on a simulated display module
// that only counts the reports it is sent, so that a benchmark measures the
// conversion and not the wire.

#include <atomic>
#include <memory>
#include <span>
#include <string>

#include "platform/hid/SimulatedBackend.h"
#include "server/TPixtor.h"

namespace orvane_bench {

struct SimulatedDisplay {
  std::shared_ptr<hid::SimulatedBackend> sim = std::make_shared<hid::SimulatedBackend>();
  std::atomic<long> reports{0};
  std::unique_ptr<orvane::TPixtor> pixtor;

  SimulatedDisplay() {
    sim->SetRecording(false);
    sim->SetReportSink([this](const std::string&, std::span<const BYTE>) { ++reports; });
    sim->AddDevice(0x07C0, 0x1501, 8);
    pixtor = std::move(
        orvane::TPixtor::Create(hid::ControllerConfig{{sim}, hid::Notifications::Immediate})
            .Value());
  }
};

}  // namespace orvane_bench
