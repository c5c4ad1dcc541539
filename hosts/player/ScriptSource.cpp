/*
 * Serves the state parsed from a script file and appends each command to a log. Update runs once
 * in the constructor and again on each Refresh. It reads the file again only when its time stamp
 * or size has changed. Current returns the last parsed state, even while the file cannot be read.
 */
#include "hosts/player/internal/ScriptSource.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "hosts/player/internal/PlayerScript.h"
#include "plugins/sonvirahelper/PlayerQueries.h"

namespace player {

// Gives the names used in the log lines, such as "40046 Pause". An unknown command gets "", so its
// line is just the number and a space.
const char* CommandName(WPARAM command) {
  switch (command) {
    case sonvira::kCommandPrevious:
      return "Previous";
    case sonvira::kCommandPlay:
      return "Play";
    case sonvira::kCommandPause:
      return "Pause";
    case sonvira::kCommandStop:
      return "Stop";
    case sonvira::kCommandNext:
      return "Next";
    case sonvira::kCommandVolumeUp:
      return "VolumeUp";
    case sonvira::kCommandVolumeDown:
      return "VolumeDown";
    case sonvira::kCommandFastForward:
      return "FastForward";
    case sonvira::kCommandRewind:
      return "Rewind";
    default:
      return "";
  }
}

ScriptSource::ScriptSource(std::filesystem::path script, std::filesystem::path log)
    : m_script(std::move(script)), m_log(std::move(log)) {
  Update();
}

void ScriptSource::Update() {
  std::error_code error;
  // The error_code overloads report a missing file through `error` and do not throw.
  const auto stamp = std::filesystem::last_write_time(m_script, error);
  const auto size = error ? 0 : std::filesystem::file_size(m_script, error);
  if (error) {
    // An unreadable script keeps the last parsed state.
    m_readable = false;
    return;
  }
  // After an unreadable spell, m_readable is false, so the file is read again even when its stamp
  // and size are unchanged.
  if (m_readable && stamp == m_stamp && size == m_size) return;
  std::ifstream in(m_script, std::ios::binary);
  if (!in) {
    m_readable = false;
    return;
  }
  // Binary mode keeps any carriage returns, and the parser's Trim strips them.
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Each parse starts from the defaults, so a line removed from the script sets its field back to
  // the default, not to the earlier value.
  m_state = ParsePlayerScript(text);
  m_stamp = stamp;
  m_size = size;
  m_readable = true;
}

void ScriptSource::Command(WPARAM command) {
  // The log is opened and closed for each command, so every line is written out before Command
  // returns.
  std::ofstream(m_log, std::ios::app) << command << ' ' << CommandName(command) << '\n';
}

}  // namespace player
