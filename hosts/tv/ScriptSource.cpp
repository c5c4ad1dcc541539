/*
 * Supplies TV answers from a script file for tests: Read parses the file's name=value lines into a
 * TvState and keeps that result until the file's modification time changes, and Act appends each
 * action to a log file.
 */
#include "hosts/tv/internal/ScriptSource.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

namespace tvhost {
namespace {

// Case matters: only these three spellings count as true, so "TRUE" or "on" read as false.
bool Flag(const std::string& value) {
  return value == "1" || value == "true" || value == "yes";
}

}  // namespace

ScriptSource::ScriptSource(std::filesystem::path script, std::filesystem::path actionLog)
    : m_script(std::move(script)), m_actionLog(std::move(actionLog)) {}

// Each line is split at its first '=', so "a=b=c" sets a to "b=c", and a later line with the same
// name overwrites an earlier one. A channel value that does not start with a number leaves 0.
TvState ScriptSource::Parse(const std::string& text, bool* answers) {
  TvState state;
  *answers = true;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto equals = line.find('=');
    if (line.empty() || line[0] == ';' || equals == std::string::npos) continue;
    const std::string name = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (name == "channel") {
      long number = 0;
      std::from_chars(value.data(), value.data() + value.size(), number);
      state.channelNumber = number;
    } else if (name == "dvd") {
      state.dvdPlayback = Flag(value);
    } else if (name == "media") {
      state.mediaPlayback = Flag(value);
    } else if (name == "answers") {
      *answers = Flag(value);
    } else {
      state.values[name] = value;
    }
  }
  return state;
}

bool ScriptSource::Read(TvState* state) {
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(m_script, ec);
  // When the time cannot be read, as for a missing file, the last parsed state stands.
  if (!ec && (!m_read || written != m_readTime)) {
    std::ifstream in(m_script, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    m_state = Parse(text, &m_answers);
    m_readTime = written;
    m_read = true;
  }
  if (!m_answers) return false;
  *state = m_state;
  return true;
}

void ScriptSource::Act(int action) {
  std::ofstream(m_actionLog, std::ios::app) << "action " << action << "\n";
}

}  // namespace tvhost
