#pragma once
// The program for a chosen folder: the one registered for the most frequent
// file extension in it.

#include <optional>
#include <string>
#include <vector>

#include "apps/quorbit/FileBrowser.h"

namespace quorbit {

// The extension of `name` when it has one of three characters (".mp3", case
// as found), else empty.
std::string CountedExtension(const std::string& name);

// The winning extension of `names`: the most frequent, the first seen among
// equal counts; empty when no name has a counted extension.
std::string MostFrequentExtension(const std::vector<std::string>& names);

// FindFolderPlayer: the winning extension of the names in `folder`, its file
// type from HKEY_LOCAL_MACHINE "SOFTWARE\Classes\<extension>", that type's
// "shell\open\command", and the folder (quoted, after "/NEW " for winamp.exe)
// as the parameters. Nothing when any step finds nothing.
std::optional<ShellOpen> FindFolderPlayer(const std::string& folder);

}  // namespace quorbit
