// Hosting a component object in a dialog: creation by class identifier
// from a template or at run time, its dispatch interface, and its events
// reaching the dialog's sink table.

#include <gtest/gtest.h>

#include <thread>

#include "platform/com/Com.h"
#include "platform/user/ControlHost.h"
#include "platform/user/Dialog.h"
#include "testing/RegisteredModule.h"

using namespace user;

namespace {

// The component layer's test class: Raise (dispatch id 9) raises OnKeyPress
// (id 11 of its event interface) with the key by reference.
constexpr com::CLSID kClsidTally = com::MakeGuid("{F44AEB37-884D-42D7-82DB-EAB8CEF518CF}");
// Sink entries are keyed by this event interface together with the control id and kOnKeyPress, so
// all three must match what the class raises for a handler to run.
constexpr com::IID kIidTallyEvents = com::MakeGuid("{F55A6E4B-E64C-471F-909B-482CF0C9C2C8}");
constexpr com::DISPID kRaise = 9;
constexpr com::DISPID kOnKeyPress = 11;

class ControlHost : public ::testing::Test {
 protected:
  // Each test first registers the test component module so its class identifier can be created; an
  // empty result fails the test before any dialog or control is made.
  void SetUp() override { ASSERT_FALSE(testing_env::RegisterModule(COM_TEST_TALLY_PATH).empty()); }
};

// Calls Raise with the key and returns the short left in the result variant; because the event
// passes the key by reference, this shows what the sink left there, and the tests expect it
// unchanged.
SHORT Raise(com::IDispatch* control, SHORT key) {
  com::VARIANT after;
  com::VariantInit(&after);
  EXPECT_EQ(com::InvokeById(control, kRaise, com::DISPATCH_METHOD, {com::Variant(key)}, &after),
            com::S_OK);
  return after.iVal;
}

// The template item gives a class identifier string where a window class would go, so the dialog
// hosts the component as control 1003 at 59,0 with size 26×11 dialog units.
class HostingDialog : public Dialog {
 public:
  HostingDialog()
      : Dialog(DialogTemplate{
            .caption = "Hosting",
            .style = WS_POPUP | WS_CAPTION,
            .cx = 85,
            .cy = 112,
            .items = {{"{F44AEB37-884D-42D7-82DB-EAB8CEF518CF}", "", 1003, 0, 59, 0, 26, 11}}}) {
    // The entry is registered in the constructor, before Create makes the control, yet events
    // reach it once the control exists; each call records the key and the thread that raised it.
    SinkEvent(1003, kIidTallyEvents, kOnKeyPress, [this](com::DISPPARAMS* params) {
      ASSERT_EQ(params->cArgs, 1u);
      ASSERT_EQ(params->rgvarg[0].vt, com::VT_BYREF | com::VT_I2);
      keys.push_back(*params->rgvarg[0].piVal);
      threads.push_back(std::this_thread::get_id());
    });
  }
  std::vector<SHORT> keys;
  std::vector<std::thread::id> threads;
};

// Events are delivered on whichever thread calls Raise, not moved back to the dialog's thread: the
// second key arrives tagged with the reader thread's id.
TEST_F(ControlHost, TemplateControlEventsReachTheSinkTableOnTheRaisingThread) {
  HostingDialog dialog;
  ASSERT_TRUE(dialog.Create());
  com::IDispatch* control = dialog.GetControlDispatch(1003);
  ASSERT_NE(control, nullptr);
  RECT r{};
  ASSERT_TRUE(GetWindowRect(dialog.GetDlgItem(1003), &r));
  // The expected sizes follow 1.5 pixels per horizontal unit and 1.625 per vertical unit, rounded:
  // 26×1.5=39, 11×1.625≈17.9→18.
  EXPECT_EQ(r.right - r.left, 39);  // 26 × 11 dialog units
  EXPECT_EQ(r.bottom - r.top, 18);

  EXPECT_EQ(Raise(control, 42), 42);
  // The worker sets up the component library for itself before calling into the control and tears
  // it down afterwards.
  std::thread reader([control] {
    com::CoInitialize(nullptr);
    Raise(control, 7);
    com::CoUninitialize();
  });
  // The id is taken before join, because once a thread is joined get_id returns the default id and
  // the comparison below would fail.
  const auto readerId = reader.get_id();
  reader.join();
  EXPECT_EQ(dialog.keys, (std::vector<SHORT>{42, 7}));
  ASSERT_EQ(dialog.threads.size(), 2u);
  EXPECT_EQ(dialog.threads[0], std::this_thread::get_id());
  EXPECT_EQ(dialog.threads[1], readerId);
}

TEST_F(ControlHost, RunTimeControlIsConnectedWhenCreatedAndReleasedWithItsWindow) {
  HostingDialog dialog;
  ASSERT_TRUE(dialog.Create());
  // A second control, created at run time by class, with an entry given
  // before it exists.
  std::vector<SHORT> second;
  // The entry for id 2345 is registered on the dialog's window before any control has that id;
  // CreateControl connects it when the control appears.
  ASSERT_TRUE(
      SinkEvent(dialog.GetSafeHwnd(), 2345, kIidTallyEvents, kOnKeyPress,
                [&](com::DISPPARAMS* params) { second.push_back(*params->rgvarg[0].piVal); }));
  // Style 0 has no WS_VISIBLE, so the host window starts hidden, as the next check confirms.
  HWND host =
      CreateControl(kClsidTally, "OrvaneCtrl", 0, RECT{0, 0, 128, 64}, dialog.GetSafeHwnd(), 2345);
  ASSERT_NE(host, nullptr);
  EXPECT_FALSE(IsWindowVisible(host));
  Raise(GetControlDispatch(host), 5);
  EXPECT_EQ(second, std::vector<SHORT>{5});
  EXPECT_TRUE(dialog.keys.empty());  // the other control's entry is not called

  // Destroying the host window releases the control: both the lookup by window and the dialog's
  // lookup by id then return null.
  EXPECT_TRUE(DestroyWindow(host));
  EXPECT_EQ(GetControlDispatch(host), nullptr);
  EXPECT_EQ(dialog.GetControlDispatch(2345), nullptr);
}

// A class identifier with no registration makes CreateControl return null, and a template item
// naming it makes DoModal return -1 without running the dialog.
TEST_F(ControlHost, AnUnknownClassFailsTheControlAndItsDialog) {
  Dialog parent(
      DialogTemplate{.caption = "Parent", .style = WS_POPUP, .cx = 10, .cy = 10, .items = {}});
  ASSERT_TRUE(parent.Create());
  constexpr com::CLSID kNowhere = com::MakeGuid("{00000000-1111-2222-3333-444444444444}");
  EXPECT_EQ(CreateControl(kNowhere, "", 0, RECT{0, 0, 1, 1}, parent.GetSafeHwnd(), 1), nullptr);
  Dialog broken(DialogTemplate{
      .caption = "Broken",
      .style = WS_POPUP,
      .items = {{"{00000000-1111-2222-3333-444444444444}", "", 1000, 0, 7, 49, 80, 40}}});
  EXPECT_EQ(broken.DoModal(), -1);
}

}  // namespace
