/*
 * Appends time-stamped lines to the log file. Each write method does nothing until Open has
 * succeeded, so without a log file they are skipped. Stamp writes the seconds since construction,
 * to the microsecond, before each line. Output adds the client number, the bytes and, unless the
 * report was taken, a note on why not.
 */
#include "devices/lcdmodule/varnex-lcd/ReportLog.h"

#include <cerrno>
#include <cstring>

namespace lcdmodule {
namespace {

const char* Note(ReportResult result) {
  switch (result) {
    case ReportResult::kTaken:
      // A taken report gets no note, so its line ends with the last byte.
      return "";
    case ReportResult::kModeOff:
      return " mode-off";
    case ReportResult::kMalformed:
      return " malformed";
    case ReportResult::kUnknown:
      return " unknown";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

}  // namespace

ReportLog::~ReportLog() {
  if (m_file != nullptr) {
    std::fclose(m_file);
  }
}

bool ReportLog::Open(const std::filesystem::path& path, std::string& error) {
  m_file = std::fopen(path.c_str(), "a");
  if (m_file == nullptr) {
    error = "cannot open the log '" + path.native() + "': " + std::strerror(errno);
    return false;
  }
  // Line-buffered: a test or a person tailing the log sees each report at once.
  std::setvbuf(m_file, nullptr, _IOLBF, 0);
  return true;
}

void ReportLog::Stamp() {
  const double seconds = std::chrono::duration<double>(Clock::now() - m_start).count();
  std::fprintf(m_file, "%.6f ", seconds);
}

void ReportLog::Output(std::uint64_t client, const Report& report, ReportResult result) {
  if (m_file == nullptr) {
    return;
  }
  Stamp();
  std::fprintf(m_file, "out c%llu", static_cast<unsigned long long>(client));
  for (std::uint8_t byte : report) {
    std::fprintf(m_file, " %02x", byte);
  }
  std::fprintf(m_file, "%s\n", Note(result));
}

void ReportLog::Input(const Report& report) {
  if (m_file == nullptr) {
    return;
  }
  Stamp();
  // Together with the " %02x" of each byte this leaves two spaces before the first byte, as in the
  // header's example.
  std::fprintf(m_file, "in  * ");
  for (std::uint8_t byte : report) {
    std::fprintf(m_file, " %02x", byte);
  }
  std::fprintf(m_file, "\n");
}

void ReportLog::Event(const std::string& text) {
  if (m_file == nullptr) {
    return;
  }
  Stamp();
  std::fprintf(m_file, "# %s\n", text.c_str());
}

}  // namespace lcdmodule
