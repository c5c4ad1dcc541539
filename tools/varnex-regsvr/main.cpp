// varnex-regsvr: registers an in-process server module (writes its classes
// and type library under HKEY_CLASSES_ROOT) or, with -u, unregisters it;
// with --user-setup, registers the installed suite's two controls for the
// user when they are not registered yet.

#include <cstdio>
#include <string>

#include "clientkit/ControlSetup.h"

namespace {

constexpr int kExitFailed = 1;  // the module answered with a failure
constexpr int kExitUsage = 2;
constexpr int kExitNoModule = 3;  // the module could not be loaded or lacks the entry point

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: varnex-regsvr [-u] [-s] MODULE\n"
      "       varnex-regsvr --user-setup\n"
      "\n"
      "Loads the in-process server MODULE and calls its DllRegisterServer, which\n"
      "writes its classes and type library to the registry (HKEY_CLASSES_ROOT).\n"
      "\n"
      "  -u            call DllUnregisterServer instead, removing them again\n"
      "  -s            print nothing on success\n"
      "  --user-setup  register the display server and the arbitration control\n"
      "                of the installed suite (lib/varnex beside this program's\n"
      "                bin folder) for you, each when it is not registered yet;\n"
      "                the first run of Halvent does the same\n"
      "  --help        show this text\n"
      "\n"
      "Exit status: 0 done, 1 the module reported a failure, 2 bad usage,\n"
      "3 the module could not be loaded or lacks the entry point.\n",
      out);
}

// A successful call with an empty report means nothing was registered, so a sentence naming the
// folder takes its place. -s suppresses only this success output; a failure's report always goes
// to stderr with exit 1.
int UserSetup(bool silent) {
  const std::filesystem::path folder = clientkit::InstalledModuleFolder();
  std::string report;
  const bool ok = clientkit::RegisterControlsForUser(folder, report);
  if (!ok) {
    std::fprintf(stderr, "varnex-regsvr: %s", report.c_str());
    return kExitFailed;
  }
  if (!silent) {
    std::printf("%s", report.empty() ? ("The controls in " + folder.string() +
                                        " are registered already, or not installed there.\n")
                                           .c_str()
                                     : report.c_str());
  }
  return 0;
}

}  // namespace

// Arguments are read in order. --help ends the run at once with exit 0 unless an earlier argument
// already failed, any other word starting with '-' is an unknown option, and the first plain word
// is the module.
int main(int argc, char** argv) {
  bool unregister = false;
  bool silent = false;
  bool userSetup = false;
  const char* module = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return 0;
    }
    if (arg == "-u") {
      unregister = true;
    } else if (arg == "-s") {
      silent = true;
    } else if (arg == "--user-setup") {
      userSetup = true;
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "varnex-regsvr: unknown option '%s'\n", arg.c_str());
      PrintUsage(stderr);
      return kExitUsage;
    } else if (module == nullptr) {
      // An empty argument lands here too, since only non-empty words are tested for a leading '-'.
      module = argv[i];
    } else {
      std::fprintf(stderr, "varnex-regsvr: only one module at a time ('%s')\n", argv[i]);
      return kExitUsage;
    }
  }
  // --user-setup works on the installed folder, so a module or -u given with it is a usage error;
  // -s is still honoured.
  if (userSetup) {
    if (module != nullptr || unregister) {
      std::fprintf(stderr, "varnex-regsvr: --user-setup takes no module and no -u\n");
      return kExitUsage;
    }
    return UserSetup(silent);
  }
  // With neither a module nor --user-setup, the usage goes to stderr with exit 2.
  if (module == nullptr) {
    PrintUsage(stderr);
    return kExitUsage;
  }

  const clientkit::ModuleCallResult result = clientkit::CallModuleRegistration(
      module, unregister ? clientkit::ModuleCall::kUnregister : clientkit::ModuleCall::kRegister);
  // kDone and kFailed print the module's message. kNoModule, and any status outside these cases,
  // falls through to exit 3.
  switch (result.status) {
    case clientkit::ModuleCallStatus::kDone:
      if (!silent) std::printf("%s\n", result.message.c_str());
      return 0;
    case clientkit::ModuleCallStatus::kFailed:
      std::fprintf(stderr, "varnex-regsvr: %s\n", result.message.c_str());
      return kExitFailed;
    case clientkit::ModuleCallStatus::kNoModule:
      break;
  }
  std::fprintf(stderr, "varnex-regsvr: %s\n", result.message.c_str());
  return kExitNoModule;
}
