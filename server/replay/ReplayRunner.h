#pragma once
// Runs a replay script: the device component against the HID simulation,
// printing every output report as eight lowercase hex bytes and every
// remote-control call as "ir TYPE KEY TOGGLE". The simulation raises change
// notifications only where the script says so (create, device, unplug,
// notify); the first notification after construction is the script's
// "notify".

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>

#include "platform/hid/SimulatedBackend.h"
#include "server/TPixtor.h"
#include "server/replay/ReplayCommand.h"

namespace replay {

class ReplayRunner {
 public:
  static constexpr int kOk = 0;
  static constexpr int kFailed = 1;     // a picture could not be read
  static constexpr int kMalformed = 2;  // a line is malformed

  // Picture paths are taken relative to `folder`.
  ReplayRunner(std::filesystem::path folder, std::ostream& out, std::ostream& err);
  ~ReplayRunner();

  // Runs every line; stops at the first malformed line or unreadable
  // picture, naming its line number. The end of the script destroys nothing
  // (the component is left to the runner's destruction, which prints
  // nothing more).
  int Run(std::istream& script);

 private:
  bool Execute(const ReplayCommand& command, int lineNumber, int& status);
  void Print(const std::string& line);

  std::filesystem::path m_folder;
  std::ostream& m_out;
  std::ostream& m_err;
  std::mutex m_outMutex;
  bool m_printing = true;
  std::shared_ptr<hid::SimulatedBackend> m_sim;
  std::unique_ptr<orvane::TPixtor> m_pixtor;
};

}  // namespace replay
