#pragma once
// Settings files that earlier versions of the suite kept loose in
// $XDG_CONFIG_HOME, brought into the suite's settings folder.

#include <filesystem>

namespace file {

// Moves Varnex.ini, VarnexRemote.ini and Varnex.lck from `from` into `to` (an
// existing folder), once: a marker file in `to` records that the move was
// made, and later calls do nothing. A file already in `to` is never
// replaced; the one at `from` is then left where it is. Every file that
// stays behind is reported on standard error. When a move fails, the marker
// is not written and the next call tries again. Returns false when a file
// could not be moved or the marker could not be written.
bool MoveEarlierSettings(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace file
