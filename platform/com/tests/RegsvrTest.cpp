// varnex-regsvr's own answers: help, usage errors, modules that cannot be
// loaded, and a module whose registration fails.

#include <gtest/gtest.h>

#include "platform/registry/Registry.h"
#include "testing/ChildProcess.h"
#include "testing/TestEnv.h"

namespace {

using testing_env::RunProgram;

// Each kind of failure has its own exit status: 0 for help, 2 for usage errors, 3 for a module
// that cannot be loaded or lacks the entry point, and 1 for a failed registration.
TEST(Regsvr, ReportsEachFailureInWordsWithItsOwnExitStatus) {
  const std::string missing = (testing_env::Root() / "nowhere.so").string();
  const struct {
    const char* name;
    std::vector<std::string> argv;
    int status;
    std::string outputHas;
  } cases[] = {
      {"help", {VARNEX_REGSVR_PATH, "--help"}, 0, "usage: varnex-regsvr"},
      {"no module", {VARNEX_REGSVR_PATH}, 2, "usage: varnex-regsvr"},
      {"unknown option", {VARNEX_REGSVR_PATH, "-x", COM_TEST_TALLY_PATH}, 2, "unknown option '-x'"},
      {"missing file", {VARNEX_REGSVR_PATH, missing}, 3, missing},
      {"no entry point",
       {VARNEX_REGSVR_PATH, COM_TEST_NOEXPORTS_PATH},
       3,
       "has no entry point DllRegisterServer"},
      {"library that cannot be registered",
       {VARNEX_REGSVR_PATH, COM_TEST_TALLY_BADLIB_PATH},
       1,
       "0x80040200 (the type library could not be registered"},
  };
  for (const auto& c : cases) {
    const auto run = RunProgram(c.argv);
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.output;
    // Only a substring of the output is required, so the surrounding wording may change without
    // breaking the test.
    EXPECT_NE(run.output.find(c.outputHas), std::string::npos) << c.name << "\n" << run.output;
  }
}

// After the type library fails to register, the tool exits with 1 and names the class it could not
// register.
TEST(Regsvr, AFailedLibraryRegistrationRegistersNoClass) {
  const auto run = RunProgram({VARNEX_REGSVR_PATH, COM_TEST_TALLY_BADLIB_PATH});
  ASSERT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("class Tally: implements an interface the library does not hold"),
            std::string::npos)
      << run.output;
  HKEY key = nullptr;
  // The class key must be absent from HKEY_CLASSES_ROOT, so a failed library registration leaves
  // no class entry behind.
  EXPECT_EQ(registry::RegOpenKeyExA(registry::HKEY_CLASSES_ROOT,
                                    "CLSID\\{F44AEB37-884D-42D7-82DB-EAB8CEF518CF}", 0,
                                    registry::KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
}

}  // namespace
