#pragma once
// The report log: one line per output report received and per input report
// sent, in hex, with the time since the module started, plus lines starting
// with '#' for connections, plugging and unplugging.
//
//   12.345678 out c1 05 03 c0 4a ba 00 00 00
//   12.400001 out c1 05 81 10 00 00 00 00 00 mode-off
//   13.000000 in  *  0c 35 5e 00 00 00 00 00
//   13.100000 # unplug

#include <cstdio>
#include <filesystem>
#include <string>

#include "devices/lcdmodule/LcdModule.h"
#include "devices/lcdmodule/varnex-lcd/EventLoop.h"

namespace lcdmodule {

class ReportLog {
 public:
  ReportLog() = default;
  ~ReportLog();
  ReportLog(const ReportLog&) = delete;
  ReportLog& operator=(const ReportLog&) = delete;

  // Appends to `path`. False with `error` set when it cannot be opened.
  bool Open(const std::filesystem::path& path, std::string& error);
  bool IsOpen() const { return m_file != nullptr; }

  void Output(std::uint64_t client, const Report& report, ReportResult result);
  void Input(const Report& report);
  void Event(const std::string& text);

 private:
  void Stamp();

  std::FILE* m_file = nullptr;
  Clock::time_point m_start = Clock::now();
};

}  // namespace lcdmodule
