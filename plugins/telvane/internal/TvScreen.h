#pragma once
// The TV status screen: the time of day, the running broadcast's title (or
// a label for DVD and media-file playback), the channel number beside the
// clock and the progress of what is playing, read from the TV program's
// automation objects and handed to the display server every refresh.

#include <string>

#include "clientkit/COrvaneX.h"
#include "plugins/telvane/internal/HostLink.h"

namespace telvane {

inline constexpr int kTelvaneBackground = 17003;

// The data-manager keys the screen reads.
inline constexpr char kKeyTitle[] = "#TV.Now.title";
inline constexpr char kKeyTvPercentage[] = "#TV.Now.Percentage";
inline constexpr char kKeyMediaPercentage[] = "#percentage";

// The data manager's value for `key` (member 202 as a property get) into
// *value; "" without a data manager. A failed read gives its code and the
// reason in *error.
HRESULT ReadDataValue(const HostLink& link, const std::string& key, std::string* value,
                      std::string* error);

// Progress in tenths of a percent from a percentage text: its decimal
// prefix (leading white space, an optional sign, digits) times ten; 0 when
// it starts with no number.
long ProgressTenths(const std::string& percentage);

// One refresh: the clock text (*clockText, "%H:%M" local time) and the
// screen on a fresh canvas with background 17003 of `resources`, handed to
// `server`. Without the application object only the clock is drawn. A read
// from the TV program that fails skips the rest of the refresh (nothing is
// handed over), is reported on standard error like any automation error
// left unhandled in a message handler, and gives false.
bool ComposeTvScreen(const HostLink& link, clientkit::COrvaneX& server, std::string& clockText,
                     HMODULE resources);

}  // namespace telvane
