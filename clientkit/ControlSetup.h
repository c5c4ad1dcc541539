#pragma once
// The suite's two controls registered for the user who runs an installed
// suite. The package puts the display server (liborvane.so) and the
// arbitration control (libvarnexx.so) into lib/varnex beside the programs'
// bin folder; the first run of a client (or `varnex-regsvr --user-setup`)
// registers those the user's registry does not know yet, so an installed
// suite needs no manual step.

#include <filesystem>
#include <string>

namespace clientkit {

enum class ModuleCall { kRegister, kUnregister };

enum class ModuleCallStatus {
  kDone,
  kFailed,    // the module answered with a failure
  kNoModule,  // the module could not be loaded or lacks the entry point
};

struct ModuleCallResult {
  ModuleCallStatus status = ModuleCallStatus::kNoModule;
  std::string message;  // what failed, or what was done
};

// Loads the in-process server module at `path` by its full path (which it
// records in the registry) and calls its DllRegisterServer or
// DllUnregisterServer.
ModuleCallResult CallModuleRegistration(const std::string& path, ModuleCall call);

// lib/varnex beside the bin folder of the running program: where an
// installed suite keeps its controls.
std::filesystem::path InstalledModuleFolder();

// Registers each of the two controls in `folder` whose class the registry
// does not know, or knows with a module file that is gone. Controls missing
// from `folder` are left alone (a program run from the build tree). Appends
// a line per registration made or failed to `report`; false when one failed.
bool RegisterControlsForUser(const std::filesystem::path& folder, std::string& report);

}  // namespace clientkit
