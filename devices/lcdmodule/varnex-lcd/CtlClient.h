#pragma once
// `varnex-lcd ctl COMMAND`: sends one command to the running module's control
// socket and prints its answer.

#include <string>
#include <vector>

namespace lcdmodule {

// The exit status: 0 when the module answered "ok", 1 on its error or when
// no module answers, 2 on a malformed command.
int RunCtl(const std::vector<std::string>& args);

}  // namespace lcdmodule
