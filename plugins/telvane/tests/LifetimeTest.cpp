// libtelvane.so loaded as the TV program loads it, into this process, with
// the registered display controls and a stand-in of the TV's automation
// object: every reference the plug-in takes is given back exactly once,
// whichever of window destruction and library end comes first.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "hosts/tv/TvAutomation.h"
#include "platform/com/DispatchCall.h"
#include "platform/com/RunningObjects.h"
#include "platform/file/SharedFile.h"
#include "platform/shell/Library.h"
#include "platform/user/User.h"
#include "plugins/telvane/Telvane.h"
#include "testing/RegisteredModule.h"
#include "testing/TestEnv.h"

namespace {

using namespace std::chrono_literals;

// This TV source's state read always succeeds with only a title, and it ignores actions.
class QuietTv : public tvhost::TvSource {
 public:
  bool Read(tvhost::TvState* state) override {
    state->values["#TV.Now.title"] = "News";
    return true;
  }
  void Act(int) override {}
};

// Returns the count Release reports after a balancing AddRef, which is the count before the call;
// an object held twice yields 2.
ULONG References(com::IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// Dispatches this thread's messages for the whole period, sleeping 10 ms between passes, so timer
// messages for the plug-in's window get processed.
void Pump(std::chrono::milliseconds period) {
  const auto end = std::chrono::steady_clock::now() + period;
  user::MSG msg{};
  while (std::chrono::steady_clock::now() < end) {
    while (user::PeekMessageA(&msg, nullptr, 0, 0, user::PM_REMOVE)) {
      user::TranslateMessage(&msg);
      user::DispatchMessageA(&msg);
    }
    std::this_thread::sleep_for(10ms);
  }
}

bool LockIsFree() {
  file::SharedFile lock;
  const std::string path = testing_env::SettingsFile("Varnex.lck").string();
  // The lock can be opened for exclusive writing only when no one else holds it; the tests expect
  // it held while the plug-in window lives.
  return lock.Open(path.c_str(), file::Access::kExclusiveWriter) == ERROR_SUCCESS;
}

class TelvaneLifetime : public ::testing::Test {
 protected:
  void SetUp() override {
    com::CoInitialize(nullptr);
    ASSERT_FALSE(testing_env::RegisterModule(ORVANE_PATH).empty());
    ASSERT_FALSE(testing_env::RegisterModule(VARNEXX_PATH).empty());
    m_app = tvhost::NewTvApplication(m_tv);
    std::string error;
    ASSERT_TRUE(tvhost::RegisterTvApplication(m_app.Get(), &m_cookie, &error)) << error;
    {
      com::Variant manager;
      ASSERT_EQ(com::InvokeById(m_app.Get(), 300, com::DISPATCH_PROPERTYGET, {}, manager.Raw()),
                com::S_OK);
      m_manager = com::Ptr<com::IDispatch>(manager.Get().pdispVal);
    }
    // The baselines are taken after the test's own references exist, so later comparisons count
    // only the plug-in's references.
    m_appRefs = References(m_app.Get());
    m_managerRefs = References(m_manager.Get());

    user::WNDCLASSA wc{};
    wc.lpfnWndProc = user::DefWindowProcA;
    wc.lpszClassName = "TfrmMain";
    user::RegisterClassA(&wc);
    // This window has the class and caption the plug-in's host check looks for; m_other shares the
    // class but has another caption.
    m_main = user::CreateWindowExA(0, "TfrmMain", "DVB Viewer", 0, 0, 0, 100, 100, nullptr, nullptr,
                                   nullptr, nullptr);
    m_other = user::CreateWindowExA(0, "TfrmMain", "Second", 0, 0, 0, 100, 100, nullptr, nullptr,
                                    nullptr, nullptr);
    // Loading runs the library's start; no window exists until SetAppHandle is called.
    m_library = shell::LoadLibraryA(TELVANE_PATH);
    ASSERT_NE(m_library, nullptr) << shell::LastLoadErrorText();
    m_setAppHandle = reinterpret_cast<telvane::SetAppHandleFn>(
        shell::GetProcAddress(m_library, telvane::kSetAppHandleExport));
    ASSERT_NE(m_setAppHandle, nullptr);
  }

  void TearDown() override {
    // The library is freed first when a test did not free it, then the windows go, and the
    // references and registration are dropped before CoUninitialize.
    if (m_library != nullptr) shell::FreeLibrary(m_library);
    if (user::IsWindow(m_main)) user::DestroyWindow(m_main);
    if (user::IsWindow(m_other)) user::DestroyWindow(m_other);
    user::UnregisterClassA("TfrmMain", nullptr);
    m_manager = nullptr;
    com::RevokeActiveObject(m_cookie, nullptr);
    m_app = nullptr;
    com::CoUninitialize();
  }

  void ExpectEverythingGivenBack() {
    EXPECT_EQ(References(m_app.Get()), m_appRefs);
    EXPECT_EQ(References(m_manager.Get()), m_managerRefs);
    // "#32770" is the standard dialog window class, so this checks that no Telvane dialog is left.
    EXPECT_EQ(user::FindWindowA("#32770", "Telvane"), nullptr);
    EXPECT_TRUE(LockIsFree());
  }

  QuietTv m_tv;
  com::Ptr<com::IDispatch> m_app;
  com::Ptr<com::IDispatch> m_manager;
  DWORD m_cookie = 0;
  ULONG m_appRefs = 0;
  ULONG m_managerRefs = 0;
  HWND m_main = nullptr;
  HWND m_other = nullptr;
  HMODULE m_library = nullptr;
  telvane::SetAppHandleFn m_setAppHandle = nullptr;
};

TEST_F(TelvaneLifetime, LibraryEndWithTheWindowAlive) {
  m_setAppHandle(m_main, 0);
  m_setAppHandle(m_other, 0);  // does nothing: the window exists
  const HWND dialog = user::FindWindowA("#32770", "Telvane");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(user::GetParent(dialog), m_main);
  EXPECT_FALSE(user::IsWindowVisible(dialog));
  // While the window lives, the plug-in holds exactly one reference to each object.
  EXPECT_EQ(References(m_app.Get()), m_appRefs + 1);
  EXPECT_EQ(References(m_manager.Get()), m_managerRefs + 1);
  EXPECT_FALSE(LockIsFree());

  // The TV window under another caption: the host check closes the plug-in
  // window every 100 ms, which only hides it.
  user::SetWindowTextA(m_main, "Something else");
  Pump(400ms);
  EXPECT_TRUE(user::IsWindow(dialog));

  // Freeing the library runs its end while the dialog still exists, so the end itself must release
  // everything.
  EXPECT_TRUE(shell::FreeLibrary(m_library));
  m_library = nullptr;
  ExpectEverythingGivenBack();
  // The library's end leaves the host's own window alone.
  EXPECT_TRUE(user::IsWindow(m_main));
}

TEST_F(TelvaneLifetime, WindowDestroyedByItsParentBeforeTheLibraryEnds) {
  m_setAppHandle(m_main, 0);
  const HWND dialog = user::FindWindowA("#32770", "Telvane");
  ASSERT_NE(dialog, nullptr);
  Pump(200ms);

  // Destroying the parent destroys the child dialog too, and the checks below expect both
  // references released by then.
  user::DestroyWindow(m_main);
  EXPECT_FALSE(user::IsWindow(dialog));
  EXPECT_EQ(References(m_app.Get()), m_appRefs);
  EXPECT_EQ(References(m_manager.Get()), m_managerRefs);

  // The library's end releases nothing a second time.
  EXPECT_TRUE(shell::FreeLibrary(m_library));
  m_library = nullptr;
  ExpectEverythingGivenBack();
}

TEST_F(TelvaneLifetime, LibraryEndWithoutAWindow) {
  // Library start and end alone, with no SetAppHandle call, must leave every count unchanged.
  EXPECT_TRUE(shell::FreeLibrary(m_library));
  m_library = nullptr;
  ExpectEverythingGivenBack();
}

}  // namespace
