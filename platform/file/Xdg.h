#pragma once
// The XDG base folders the suite keeps its files in. Relative values of the
// variables are ignored, as the base-directory rules say.

#include <filesystem>
#include <optional>

namespace file {

// $XDG_CONFIG_HOME, else $HOME/.config. Not created here.
std::filesystem::path ConfigHome();

// ConfigHome()/varnex: the suite's per-user settings folder (the settings
// files, the display lock, the current user's registry). Not created here.
std::filesystem::path SettingsHome();

// $XDG_DATA_HOME, else $HOME/.local/share. Not created here.
std::filesystem::path DataHome();

// $XDG_RUNTIME_DIR/varnex, else a private folder /tmp/varnex-<uid>; created
// with mode 0700 when missing. Holds the window directory and the virtual
// display module's socket. Empty when neither can be made private.
std::filesystem::path RuntimeDir();

}  // namespace file
