#pragma once
// Unix socket helpers for the module's data and control sockets.

#include <filesystem>
#include <string>

#include "platform/file/UniqueFd.h"

namespace lcdmodule {

using Fd = file::UniqueFd;

// Binds and listens on `path` (a non-blocking, close-on-exec socket of `type`,
// SOCK_SEQPACKET or SOCK_STREAM). A socket file left behind by a module that
// died is replaced; a live one (something accepts connections there) is an
// error. On failure returns an invalid Fd and describes why in `error`.
Fd ListenUnix(const std::filesystem::path& path, int type, std::string& error);

// Connects to `path` (blocking). Invalid Fd and `error` on failure.
Fd ConnectUnix(const std::filesystem::path& path, int type, std::string& error);

}  // namespace lcdmodule
