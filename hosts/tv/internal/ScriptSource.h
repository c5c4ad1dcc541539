#pragma once
// The TV answers from a small text file, for tests and trials: one
// "name=value" a line, read again whenever the file changes.
//   channel=12              the number beside the clock (member 217)
//   dvd=1 / media=1         DVD or media-file playback (members 228, 229)
//   answers=0               the TV no longer answers: every member fails
//   #TV.Now.title=News      any other name is a data-manager key
// Lines starting with ';' and lines without '=' are ignored. Every action
// received is appended to the action log as "action N".

#include <filesystem>
#include <string>

#include "hosts/tv/TvSource.h"

namespace tvhost {

class ScriptSource : public TvSource {
 public:
  ScriptSource(std::filesystem::path script, std::filesystem::path actionLog);

  bool Read(TvState* state) override;
  void Act(int action) override;

  // The state of a script text.
  static TvState Parse(const std::string& text, bool* answers);

 private:
  std::filesystem::path m_script;
  std::filesystem::path m_actionLog;
  std::filesystem::file_time_type m_readTime{};
  bool m_read = false;
  TvState m_state;
  bool m_answers = true;
};

}  // namespace tvhost
