#pragma once
// Where varnex-tv's answers come from: what the TV shows now, and where the
// commands of the remote control go. A bridge to VDR, or a script file for
// tests.

#include <map>
#include <string>

namespace tvhost {

// What the TV program's automation object answers.
struct TvState {
  long channelNumber = 0;
  bool dvdPlayback = false;
  bool mediaPlayback = false;
  // The data manager's values by key ("#TV.Now.title", …); a missing key
  // answers the empty text.
  std::map<std::string, std::string> values;
};

class TvSource {
 public:
  virtual ~TvSource() = default;
  // What the TV shows now. False when the source cannot answer at all: the
  // member asked then fails, as a TV program's automation object that no
  // longer answers would.
  virtual bool Read(TvState* state) = 0;
  // One action number of the TV program's command message.
  virtual void Act(int action) = 0;
};

}  // namespace tvhost
