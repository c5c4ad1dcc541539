// varnex-regsvr's own answers: help, usage errors, modules that cannot be
// loaded, and a module whose registration fails.

#include <gtest/gtest.h>

#include "platform/com/tests/RunProgram.h"
#include "platform/registry/Registry.h"

namespace {

using testhelp::RunProgram;

TEST(Regsvr, ReportsEachFailureInWordsWithItsOwnExitStatus) {
  const std::string missing = (testing_env::Root() / "nowhere.so").string();
  const struct {
    const char* name;
    std::vector<std::string> argv;
    int status;
    std::string outputHas;
  } cases[] = {
      {"help", {REGSVR_PROGRAM, "--help"}, 0, "usage: varnex-regsvr"},
      {"no module", {REGSVR_PROGRAM}, 2, "usage: varnex-regsvr"},
      {"unknown option", {REGSVR_PROGRAM, "-x", TALLY_MODULE}, 2, "unknown option '-x'"},
      {"missing file", {REGSVR_PROGRAM, missing}, 3, missing},
      {"no entry point",
       {REGSVR_PROGRAM, NOEXPORTS_MODULE},
       3,
       "has no entry point DllRegisterServer"},
      {"library that cannot be registered",
       {REGSVR_PROGRAM, TALLY_BADLIB_MODULE},
       1,
       "0x80040200 (the type library could not be registered"},
  };
  for (const auto& c : cases) {
    const auto run = RunProgram(c.argv);
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.output;
    EXPECT_NE(run.output.find(c.outputHas), std::string::npos) << c.name << "\n" << run.output;
  }
}

TEST(Regsvr, AFailedLibraryRegistrationRegistersNoClass) {
  const auto run = RunProgram({REGSVR_PROGRAM, TALLY_BADLIB_MODULE});
  ASSERT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("class Tally: implements an interface the library does not hold"),
            std::string::npos)
      << run.output;
  HKEY key = nullptr;
  EXPECT_EQ(registry::RegOpenKeyExA(registry::HKEY_CLASSES_ROOT,
                                    "CLSID\\{F44AEB37-884D-42D7-82DB-EAB8CEF518CF}", 0,
                                    registry::KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
}

}  // namespace
