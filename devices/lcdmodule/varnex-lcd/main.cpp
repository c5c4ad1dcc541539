// varnex-lcd: the virtual display module, and `varnex-lcd ctl` to steer a
// running one.

#include <cstdio>
#include <string>

#include "devices/lcdmodule/varnex-lcd/CtlClient.h"
#include "devices/lcdmodule/varnex-lcd/ModuleApp.h"
#include "devices/lcdmodule/varnex-lcd/Options.h"

int main(int argc, char** argv) {
  lcdmodule::CommandLine line;
  std::string error;
  // A command line that does not parse exits with 2 after one line on stderr.
  if (!lcdmodule::ParseCommandLine(argc, argv, line, error)) {
    std::fprintf(stderr, "varnex-lcd: %s\n", error.c_str());
    return 2;
  }
  // Help exits 0, and ctl exits with whatever RunCtl returns; only kRun goes on to start the
  // module.
  switch (line.kind) {
    case lcdmodule::CommandLine::Kind::kHelp:
      std::fputs(lcdmodule::HelpText().c_str(), stdout);
      return 0;
    case lcdmodule::CommandLine::Kind::kCtl:
      return lcdmodule::RunCtl(line.ctlArgs);
    case lcdmodule::CommandLine::Kind::kRun:
      break;
  }
  // The module's own exit status is what Run returns.
  lcdmodule::ModuleApp app(line.options);
  return app.Run();
}
