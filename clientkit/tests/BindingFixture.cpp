/*
 * Builds the test dialogs and fixtures for binding tests. ArbiterTest registers the arbitration
 * control server, shortens its pauses and initialises COM. TearDown undoes the COM setup after
 * pumping leftover messages. DisplayTest also needs the display emulator running and registers the
 * display server before running the arbiter setup.
 */
#include "clientkit/tests/BindingFixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/com/Com.h"
#include "platform/hid/tests/MessagePump.h"
#include "platform/user/Messages.h"
#include "testing/ChildProcess.h"

namespace clientkit_test {

HostDialog::HostDialog(user::DialogTemplate dialogTemplate) : Dialog(std::move(dialogTemplate)) {}

// An empty popup dialog with no child controls.
HostDialog::HostDialog()
    : Dialog(user::DialogTemplate{
          .caption = "Host", .style = user::WS_POPUP, .cx = 85, .cy = 112, .items = {}}) {}

// Two child controls created by class id, with child ids 1003 and 1007; only the second is
// visible.
user::DialogTemplate HalventLikeTemplate() {
  return user::DialogTemplate{
      .caption = "Halvent",
      .style = user::WS_POPUP | user::WS_CAPTION,
      .cx = 85,
      .cy = 112,
      .items = {
          {"{1B5298AA-C5DE-41BD-A6FC-361B79ACA996}", "", 1003, 0, 59, 0, 26, 11},
          {"{59BAFFEE-06F1-448E-B950-259E07E114BB}", "", 1007, user::WS_VISIBLE, 60, 12, 20, 16}}};
}

void ArbiterTest::SetUp() {
  const auto run = testing_env::RunProgram({VARNEX_REGSVR_PATH, "-s", VARNEXX_SCALED_PATH});
  // On failure the registration program's output is shown.
  ASSERT_EQ(run.status, 0) << run.output;
  // The arbitration control's pauses shrink a hundredfold.
  setenv("VARNEX_TEST_TIME_DIVISOR", "100", 1);
  ASSERT_EQ(com::CoInitialize(nullptr), com::S_OK);
}

void ArbiterTest::TearDown() {
  // Queued posts such as close requests are handled while COM is still initialised.
  hid_test::PumpPending();
  com::CoFreeUnusedLibraries();
  com::CoUninitialize();
}

void DisplayTest::SetUp() {
  ASSERT_TRUE(m_lcd.Running());
  const auto run = testing_env::RunProgram({VARNEX_REGSVR_PATH, "-s", ORVANE_PATH});
  ASSERT_EQ(run.status, 0) << run.output;
  // The arbiter setup runs last, after the display server is registered.
  ArbiterTest::SetUp();
}

}  // namespace clientkit_test
