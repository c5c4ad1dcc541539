#pragma once
// Test support for the wrappers: the suite's two controls registered into
// the test's own registry, a dialog to host them, and, for the display
// tests, a running varnex-lcd that the server control drives.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/user/Dialog.h"
#include "server/tests/LcdProcess.h"
#include "testing/FileText.h"
#include "testing/TestEnv.h"

namespace clientkit_test {

// A modeless dialog that records close requests (they end as its cancel).
class HostDialog : public user::Dialog {
 public:
  explicit HostDialog(user::DialogTemplate dialogTemplate);
  // An empty hidden dialog, the parent of controls created at run time.
  HostDialog();

  bool Cancelled() const { return m_cancelled; }

 protected:
  void OnCancel() override { m_cancelled = true; }

 private:
  bool m_cancelled = false;
};

// Halvent's window: the server as child 1003 (not visible), the
// arbitration control as child 1007, both listed by class identifier.
user::DialogTemplate HalventLikeTemplate();

using testing_env::ReadFileText;
using testing_env::SettingsFile;

class ArbiterTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

class DisplayTest : public ArbiterTest {
 protected:
  void SetUp() override;

  server_test::LcdProcess m_lcd;
};

}  // namespace clientkit_test
