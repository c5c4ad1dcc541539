#pragma once
// A device component over the simulation, and its output reports as the
// lines the replay tool prints ("05 03 c0 4a ba 00 00 00").

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/lcdmodule/LcdModule.h"
#include "platform/hid/SimulatedBackend.h"
#include "server/TPixtor.h"

namespace pixtor_test {

std::string Hex(std::span<const BYTE> bytes);

// A 128 × 64 white picture with the given pixels black.
orvane::Picture WhiteWithBlack(std::initializer_list<std::pair<int, int>> black);

// What the glass shows when it shows `picture` (black pixels lit).
lcdmodule::Glass GlassOf(const orvane::Picture& picture);

class PixtorFixture : public ::testing::Test {
 protected:
  std::shared_ptr<hid::SimulatedBackend> sim = std::make_shared<hid::SimulatedBackend>();
  std::unique_ptr<orvane::TPixtor> pixtor;
  // The emulated module behind every simulated device: each report written
  // is decoded here as well.
  lcdmodule::LcdModule module;

  PixtorFixture();

  // A component whose change notifications happen where the test says.
  void Create();
  // The reports written since the last call, and forgets them.
  std::vector<std::string> Take();
  std::size_t TakeCount() { return Take().size(); }
  // A change notification with nothing changed (the first one after
  // construction).
  void Notify() { sim->RaiseDeviceChange(); }
};

}  // namespace pixtor_test
