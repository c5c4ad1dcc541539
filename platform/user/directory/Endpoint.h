#pragma once
// Internal: this process's entry in the window directory. A thread of its
// own listens on "<pid>.sock" in the directory and answers other processes:
// the list of this process's top-level windows at once, requests that touch
// a window on the window's owner thread, answering when that thread has
// handled them. Malformed, oversized or slow frames close their connection
// and nothing else.

#include <filesystem>

namespace user::detail {

// Starts the endpoint once per process (when the first top-level window is
// created). Without a usable runtime folder, other processes simply do not
// see this process's windows.
void EnsureEndpoint();

// The folder of the window directory, created private (0700) when missing;
// empty when there is no usable runtime folder.
std::filesystem::path DirectoryFolder();

}  // namespace user::detail
