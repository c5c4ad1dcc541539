#pragma once
// Test support: in-process modules registered into the test's own registry
// the way a user registers them, and the class entries they leave there.

#include <string>

#include "platform/com/Com.h"

namespace testing_env {

// Registers the module at `path` with varnex-regsvr (built beside the test
// binary) into this test process's registry. Returns the module's canonical
// path, the one its InprocServer32 entries name; on failure records a test
// failure with the tool's output and returns the empty string.
std::string RegisterModule(const std::string& path);

// The value `name` (null: the default value) of HKEY_CLASSES_ROOT\`key`;
// "<no key>" or "<no value>" when it is missing.
std::string ClassesRootValue(const std::string& key, const char* name = nullptr);

// A new object of the registered class `clsid`, created as clients create
// it; on failure records a test failure with the reason and returns null.
com::Ptr<com::IDispatch> NewRegisteredControl(const com::CLSID& clsid);

}  // namespace testing_env
