// The control module as clients meet it: registered with varnex-regsvr into
// this test's own registry, created by class identifier, called by dispatch
// id.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "arbiter/VarnexXIds.h"
#include "arbiter/internal/VarnexXResources.h"
#include "arbiter/tests/ScaledLockPause.h"
#include "platform/com/Com.h"
#include "platform/com/OleObject.h"
#include "platform/com/PropertyPages.h"
#include "platform/com/ViewObject.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/ResourceTable.h"
#include "platform/shell/Shell.h"
#include "platform/user/ControlHost.h"
#include "platform/user/DialogBox.h"
#include "platform/user/Messages.h"
#include "platform/user/PropertyFrame.h"
#include "platform/user/User.h"
#include "platform/user/WindowSurface.h"
#include "testing/ChildProcess.h"
#include "testing/FileText.h"
#include "testing/ModalWindow.h"
#include "testing/RegisteredModule.h"
#include "testing/TestEnv.h"

namespace {

using testing_env::ReadFileText;

using namespace arbiter;
using namespace std::string_literals;
using com::Variant;

using testing_env::ClassesRootValue;

using testing_env::SettingsFile;

// Registry paths of the control and of its property page, built from their formatted class
// identifiers; the registration checks read values under them.
const std::string kControlKey = "CLSID\\" + com::FormatGuid(kClsidVarnexX);
const std::string kPageKey = "CLSID\\" + com::FormatGuid(kClsidVarnexXPropPage);

// Each test registers the time-scaled build of the module into the test's own registry and starts
// COM. TearDown asks COM to drop unused libraries before uninitializing.
class VarnexXTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // RegisterModule returns the registered module's path, or an empty string on failure; the path
    // is kept for the InprocServer32 and ToolboxBitmap32 checks.
    m_modulePath = testing_env::RegisterModule(VARNEXX_SCALED_PATH);
    ASSERT_FALSE(m_modulePath.empty());
    // The pauses of Lock shrink a hundredfold for these tests.
    setenv(kTestTimeDivisorVariable, "100", 1);
    // COM must be initialized before NewControl can create the control by class identifier.
    ASSERT_EQ(com::CoInitialize(nullptr), com::S_OK);
  }
  void TearDown() override {
    com::CoFreeUnusedLibraries();
    com::CoUninitialize();
  }

  // Creates the control through its registered class identifier, as a client would, and hands back
  // its dispatch interface.
  com::Ptr<com::IDispatch> NewControl() { return testing_env::NewRegisteredControl(kClsidVarnexX); }

  // Lock by dispatch id; the Boolean result, or the failed call's code.
  static HRESULT Lock(com::IDispatch* control, const std::string& cls, const std::string& caption,
                      const std::string& exe, bool* owner) {
    // owner is written only when the call succeeds, so a failed Lock leaves the caller's flag
    // untouched.
    Variant result;
    const HRESULT hr =
        com::InvokeById(control, kDispidLock, com::DISPATCH_METHOD,
                        {Variant(cls), Variant(caption), Variant(exe)}, result.Put());
    // Any boolVal other than VARIANT_FALSE counts as ownership.
    if (com::SUCCEEDED(hr)) {
      EXPECT_EQ(result.Type(), com::VT_BOOL);
      *owner = result.Get().boolVal != com::VARIANT_FALSE;
    }
    return hr;
  }

  std::string m_modulePath;
};

// Pins down the registry entries a container looks for. The control key carries its server path,
// apartment threading, ProgID, the Control and Insertable markers, the toolbox bitmap, MiscStatus
// and the type library. The page key carries a server path only.
TEST_F(VarnexXTest, RegistrationWritesExactlyTheControlAndPageKeys) {
  EXPECT_EQ(ClassesRootValue(kControlKey), "VarnexX Control");
  EXPECT_EQ(ClassesRootValue(kControlKey + "\\InprocServer32"), m_modulePath);
  EXPECT_EQ(ClassesRootValue(kControlKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(ClassesRootValue(kControlKey + "\\ProgID"), "VARNEXX.VarnexXCtrl.1");
  EXPECT_EQ(ClassesRootValue("VARNEXX.VarnexXCtrl.1"), "VarnexX Control");
  EXPECT_EQ(ClassesRootValue("VARNEXX.VarnexXCtrl.1\\Clsid"), com::FormatGuid(kClsidVarnexX));
  // Control and Insertable exist with empty default values. ClassesRootValue returns "<no key>"
  // for an absent key, so an empty string here proves the key is present.
  EXPECT_EQ(ClassesRootValue(kControlKey + "\\Control"), "");
  EXPECT_EQ(ClassesRootValue(kControlKey + "\\Insertable"), "");
  // The ", 1" suffix names bitmap resource 1 inside the module, the same bitmap that
  // ModuleCarriesItsPictures loads.
  EXPECT_EQ(ClassesRootValue(kControlKey + "\\ToolboxBitmap32"), m_modulePath + ", 1");
  EXPECT_EQ(ClassesRootValue(kControlKey + "\\MiscStatus"), "0");
  // 198033 is the decimal form of 0x30591, the value HostedControlIsInvisibleAtRunTime reads back
  // through OleRegGetMiscStatus.
  EXPECT_EQ(ClassesRootValue(kControlKey + "\\MiscStatus\\1"), "198033");
  EXPECT_EQ(ClassesRootValue(kControlKey + "\\TypeLib"), "{412608CE-8289-4388-84C9-CCB55D0EFFAA}");
  EXPECT_EQ(ClassesRootValue(kControlKey + "\\Version"), "1.0");

  EXPECT_EQ(ClassesRootValue(kPageKey), "VarnexX Property Page");
  EXPECT_EQ(ClassesRootValue(kPageKey + "\\InprocServer32"), m_modulePath);
  // The page gets no ProgID or TypeLib subkey, and no ProgID of its own exists at the root.
  EXPECT_EQ(ClassesRootValue(kPageKey + "\\ProgID"), "<no key>");
  EXPECT_EQ(ClassesRootValue(kPageKey + "\\TypeLib"), "<no key>");
  EXPECT_EQ(ClassesRootValue("VARNEXX.VarnexXPropPage.1"), "<no key>");

  com::CLSID byProgId{};
  EXPECT_EQ(com::CLSIDFromProgID("VARNEXX.VarnexXCtrl.1", &byProgId), com::S_OK);
  EXPECT_EQ(byProgId, kClsidVarnexX);

  // Unregistering with -u -s must remove both class keys, the ProgID and the type library's
  // version key.
  const auto run = testing_env::RunProgram({VARNEX_REGSVR_PATH, "-u", "-s", VARNEXX_SCALED_PATH});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ClassesRootValue(kControlKey), "<no key>");
  EXPECT_EQ(ClassesRootValue(kPageKey), "<no key>");
  EXPECT_EQ(ClassesRootValue("VARNEXX.VarnexXCtrl.1"), "<no key>");
  EXPECT_EQ(ClassesRootValue("TypeLib\\{412608CE-8289-4388-84C9-CCB55D0EFFAA}\\1.0"), "<no key>");
}

// A registry that cannot take the type library: the module says so with
// SELFREG_E_TYPELIB and registers no class.
TEST_F(VarnexXTest, RegistrationWithoutTypeLibraryRegistersNoClass) {
  // Starting from an unregistered module means any class key found later could only come from the
  // DllRegisterServer call below.
  const auto run = testing_env::RunProgram({VARNEX_REGSVR_PATH, "-u", "-s", VARNEXX_SCALED_PATH});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto data = std::filesystem::path(std::getenv("XDG_DATA_HOME"));
  // A plain file in place of the varnex folder under XDG_DATA_HOME is how this test makes the type
  // library registration fail.
  std::filesystem::remove_all(data / "varnex");
  std::ofstream(data / "varnex") << "not a folder";

  // The export is called directly so that its raw HRESULT can be checked.
  void* module = dlopen(VARNEXX_SCALED_PATH, RTLD_NOW);
  ASSERT_NE(module, nullptr);
  using Entry = HRESULT (*)();
  auto reg = reinterpret_cast<Entry>(dlsym(module, "DllRegisterServer"));
  ASSERT_NE(reg, nullptr);
  // The cast lets the HRESULT be compared with the unsigned constant.
  EXPECT_EQ(static_cast<std::uint32_t>(reg()), 0x80040200u);
  dlclose(module);
  EXPECT_EQ(ClassesRootValue(kControlKey), "<no key>");
  // The blocking file is removed so that later tests can register the type library again.
  std::filesystem::remove(data / "varnex");
}

// Clients may call these members by fixed dispatch id. -552 is the standard about-box id of OLE
// controls.
TEST_F(VarnexXTest, DispatchTableIdsNamesAndTypes) {
  auto control = NewControl();
  ASSERT_TRUE(control);
  struct Case {
    const char* name;
    com::DISPID id;
  } cases[] = {{"Version", 1},         {"Lock", 2},
               {"Unlock", 3},          {"SetDefaultApp", 4},
               {"StartDefaultApp", 5}, {"GetFunctionFromKey", 6},
               {"AboutBox", -552}};
  for (const auto& c : cases) {
    com::DISPID id = 0;
    EXPECT_EQ(com::GetDispId(control.Get(), c.name, &id), com::S_OK) << c.name;
    EXPECT_EQ(id, c.id) << c.name;
  }

  com::Ptr<com::ITypeLib> lib;
  // Loads version 1.0 of the registered library with locale 0. GetLastErrorText explains a failed
  // load.
  ASSERT_EQ(com::LoadRegTypeLib(kLibidVarnexX, 1, 0, 0, lib.Put()), com::S_OK)
      << com::GetLastErrorText();
  const com::TypeLibDesc* desc = nullptr;
  ASSERT_EQ(lib->GetLibraryDesc(&desc), com::S_OK);
  EXPECT_EQ(desc->name, "VARNEXXLib");
  EXPECT_EQ(desc->help, "VarnexX ActiveX Control module");
  ASSERT_EQ(desc->coclasses.size(), 1u);
  EXPECT_EQ(desc->coclasses[0].name, "VarnexX");
  EXPECT_EQ(desc->coclasses[0].help, "VarnexX Control");
  ASSERT_EQ(desc->interfaces.size(), 2u);
  // interfaces[0] is the dispatch interface that carries the methods. interfaces[1] is the event
  // interface, which has no members.
  const com::InterfaceDesc& dispatch = *desc->interfaces[0];
  EXPECT_EQ(dispatch.name, "_DVarnexX");
  EXPECT_EQ(dispatch.iid, kIidDVarnexX);
  EXPECT_EQ(desc->interfaces[1]->name, "_DVarnexXEvents");
  EXPECT_TRUE(desc->interfaces[1]->members.empty());

  // Find takes the invoke kind as well: Version is found as a property get, the other members as
  // methods.
  const auto* lock = dispatch.Find(kDispidLock, com::DISPATCH_METHOD);
  ASSERT_NE(lock, nullptr);
  ASSERT_EQ(lock->params.size(), 3u);
  EXPECT_EQ(lock->params[0].name, "windowclass");
  EXPECT_EQ(lock->params[2].type, com::VT_BSTR);
  EXPECT_EQ(lock->result, com::VT_BOOL);
  const auto* key = dispatch.Find(kDispidGetFunctionFromKey, com::DISPATCH_METHOD);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->params.at(0).type, com::VT_I2);
  EXPECT_EQ(key->result, com::VT_BSTR);
  const auto* version = dispatch.Find(kDispidVersion, com::DISPATCH_PROPERTYGET);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->result, com::VT_I2);
  // Unlock returns no value.
  EXPECT_EQ(dispatch.Find(kDispidUnlock, com::DISPATCH_METHOD)->result, com::VT_EMPTY);

  // The control raises nothing, yet offers its (empty) event interface.
  auto points = control.As<com::IConnectionPointContainer>();
  ASSERT_TRUE(points);
  com::Ptr<com::IConnectionPoint> point;
  // S_OK means a sink could connect to the event interface even though nothing is ever raised.
  EXPECT_EQ(points->FindConnectionPoint(kIidDVarnexXEvents, point.Put()), com::S_OK);
}

// Writing 5 through the property put succeeds, yet the getter keeps answering 0.
TEST_F(VarnexXTest, VersionReadsZeroWhateverIsWritten) {
  auto control = NewControl();
  Variant version;
  ASSERT_EQ(
      com::InvokeById(control.Get(), kDispidVersion, com::DISPATCH_PROPERTYGET, {}, version.Put()),
      com::S_OK);
  EXPECT_EQ(version.Type(), com::VT_I2);
  EXPECT_EQ(version.Get().iVal, 0);
  EXPECT_EQ(com::InvokeById(control.Get(), kDispidVersion, com::DISPATCH_PROPERTYPUT,
                            {Variant(SHORT{5})}),
            com::S_OK);
  ASSERT_EQ(
      com::InvokeById(control.Get(), kDispidVersion, com::DISPATCH_PROPERTYGET, {}, version.Put()),
      com::S_OK);
  EXPECT_EQ(version.Get().iVal, 0);
}

// Ownership belongs to each control instance. The record stays in the file after Unlock, and
// releasing a control gives up its hold.
TEST_F(VarnexXTest, LockHoldsUntilUnlockOrTheControlGoes) {
  const auto lockFile = SettingsFile("Varnex.lck");
  auto first = NewControl();
  bool owner = false;
  // #32770 is the system dialog class. The file holds class, caption and program joined by tabs,
  // with one closing NUL.
  ASSERT_EQ(Lock(first.Get(), "#32770", "Halvent", "/opt/halvent", &owner), com::S_OK);
  EXPECT_TRUE(owner);
  EXPECT_EQ(ReadFileText(lockFile), "#32770\tHalvent\t/opt/halvent\0"s);

  // A second control cannot take it: the window of the record is nowhere.
  auto second = NewControl();
  // Refusal is not a failed call: Lock returns S_OK with a false result while the first control
  // keeps the file.
  ASSERT_EQ(Lock(second.Get(), "Other", "Client", "other", &owner), com::S_OK);
  EXPECT_FALSE(owner);
  // Arguments that no reader could take back are refused outright.
  ASSERT_EQ(Lock(second.Get(), "Tab\there", "", "", &owner), com::S_OK);
  EXPECT_FALSE(owner);

  // Unlock releases the file but leaves the record in place, and the next Lock overwrites it.
  ASSERT_EQ(com::InvokeById(first.Get(), kDispidUnlock, com::DISPATCH_METHOD, {}), com::S_OK);
  EXPECT_EQ(ReadFileText(lockFile), "#32770\tHalvent\t/opt/halvent\0"s);
  ASSERT_EQ(Lock(second.Get(), "Other", "Client", "other", &owner), com::S_OK);
  EXPECT_TRUE(owner);

  // Releasing the control ends its hold.
  second.Reset();
  // first can lock again only because resetting second released the file.
  ASSERT_EQ(Lock(first.Get(), "#32770", "Halvent", "/opt/halvent", &owner), com::S_OK);
  EXPECT_TRUE(owner);
}

// Writing the record fails after the file was taken: the call fails with the
// write's error, and the control keeps the file.
TEST_F(VarnexXTest, FailedRecordWriteIsAFailedCall) {
  // The file size limit of 3 bytes makes the record write fail after the file has been taken.
  // SIGXFSZ is ignored, so the write returns an error instead of the signal ending the test
  // process.
  auto control = NewControl();
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = saved;
  tiny.rlim_cur = 3;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  bool owner = false;
  const HRESULT hr = Lock(control.Get(), "Class", "Caption", "exe", &owner);
  // The limit and the old signal handler are restored before the results are checked.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_TRUE(com::FAILED(hr));
  // A high half of 0x8007 marks an HRESULT that wraps a system error code, here the error of the
  // failed write.
  EXPECT_EQ(static_cast<std::uint32_t>(hr) & 0xFFFF0000u, 0x80070000u);

  // A second control shows that the failed call still left the file taken.
  auto other = NewControl();
  ASSERT_EQ(Lock(other.Get(), "X", "Y", "z", &owner), com::S_OK);
  EXPECT_FALSE(owner);  // the incomplete record names no window and the file stays held
}

TEST_F(VarnexXTest, DefaultAppAndKeysThroughDispatch) {
  // The default application is stored in the settings, so the new control created next reads the
  // same value.
  ASSERT_EQ(com::InvokeById(NewControl().Get(), kDispidSetDefaultApp, com::DISPATCH_METHOD,
                            {Variant("/opt/varnex/Halvent"s)}),
            com::S_OK);
  auto control = NewControl();
  Variant started;
  // The argument differs from the recorded path only in letter case. StartDefaultApp treats it as
  // the default application itself, starts nothing and returns VARIANT_FALSE.
  ASSERT_EQ(com::InvokeById(control.Get(), kDispidStartDefaultApp, com::DISPATCH_METHOD,
                            {Variant("/OPT/varnex/halvent"s)}, started.Put()),
            com::S_OK);
  EXPECT_EQ(started.Type(), com::VT_BOOL);
  EXPECT_EQ(started.Get().boolVal, com::VARIANT_FALSE);

  // Key -1 shows that negative SHORT keys are looked up exactly as written in the key file.
  std::ofstream(SettingsFile("VarnexRemote.ini")) << "[Keys]\n-1=Power\n";
  Variant name;
  ASSERT_EQ(com::InvokeById(control.Get(), kDispidGetFunctionFromKey, com::DISPATCH_METHOD,
                            {Variant(SHORT{-1})}, name.Put()),
            com::S_OK);
  ASSERT_EQ(name.Type(), com::VT_BSTR);
  EXPECT_EQ(com::Utf8FromBstr(name.Get().bstrVal), "Power");
  // An unmapped key is an empty string, never a null one.
  ASSERT_EQ(com::InvokeById(control.Get(), kDispidGetFunctionFromKey, com::DISPATCH_METHOD,
                            {Variant(SHORT{3})}, name.Put()),
            com::S_OK);
  ASSERT_EQ(name.Type(), com::VT_BSTR);
  EXPECT_NE(name.Get().bstrVal, nullptr);
  EXPECT_EQ(com::SysStringLen(name.Get().bstrVal), 0u);
}

// Keys arrive on the thread that raises the server's events, while the
// control's own thread may be taking or giving back the display.
TEST_F(VarnexXTest, KeyLookupsRunBesideLockAndUnlock) {
  std::ofstream(SettingsFile("VarnexRemote.ini")) << "[Keys]\n7=Next\n";
  auto control = NewControl();
  std::atomic<bool> stop{false};
  std::atomic<int> answers{0};
  // A second thread with its own COM initialization calls GetFunctionFromKey on the same interface
  // pointer while this thread locks and unlocks twenty times. answers counts the correct replies.
  std::thread keys([&] {
    com::CoInitialize(nullptr);
    while (!stop) {
      Variant name;
      if (com::InvokeById(control.Get(), kDispidGetFunctionFromKey, com::DISPATCH_METHOD,
                          {Variant(SHORT{7})}, name.Put()) == com::S_OK &&
          com::Utf8FromBstr(name.Get().bstrVal) == "Next") {
        ++answers;
      }
    }
    com::CoUninitialize();
  });
  for (int i = 0; i < 20; ++i) {
    bool owner = false;
    // Every Lock must win, because each pass ends with Unlock.
    ASSERT_EQ(Lock(control.Get(), "K", "Keys", "k", &owner), com::S_OK);
    EXPECT_TRUE(owner);
    ASSERT_EQ(com::InvokeById(control.Get(), kDispidUnlock, com::DISPATCH_METHOD, {}), com::S_OK);
  }
  // Waiting for at least one answer keeps stop from ending the thread before it made any call,
  // which would make the EXPECT_GT check fail.
  while (answers == 0) {
    std::this_thread::yield();
  }
  stop = true;
  keys.join();
  EXPECT_GT(answers.load(), 0);
}

// Whether a dialog item is shown with its dialog.
bool ItemVisible(HWND item) {
  // Reads WS_VISIBLE from the style bits rather than calling IsWindowVisible. An item therefore
  // counts as shown even while a parent window is hidden.
  return (user::GetWindowLongPtrA(item, user::GWL_STYLE) & user::WS_VISIBLE) != 0;
}

// The about box shows icon 1 of the module (32 × 32) and stays until OK.
TEST_F(VarnexXTest, AboutBoxIsModalUntilClosed) {
  auto control = NewControl();
  HRESULT hr = com::E_UNEXPECTED;
  // The first function inspects and closes the box, found by its caption, while AboutBox, called
  // in the second function, is still waiting in its modal loop.
  testing_env::DriveModal(
      "About VarnexX Control",
      [](HWND about) {
        const HWND icon = user::GetDlgItem(about, IDC_STATIC);  // the first item
        // STM_GETICON gives the static item's icon handle, and BitmapOf turns it into pixels for
        // the 32 by 32 check.
        const auto handle =
            reinterpret_cast<HBITMAP>(user::SendMessageA(icon, user::STM_GETICON, 0, 0));
        const gdi::Bitmap* pixels = gdi::BitmapOf(handle);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels->Width(), 32);
        EXPECT_EQ(pixels->Height(), 32);
        user::SendMessageA(about, user::WM_COMMAND, user::IDOK, 0);
      },
      [&] { hr = com::InvokeById(control.Get(), kDispidAboutBox, com::DISPATCH_METHOD, {}); });
  EXPECT_EQ(hr, com::S_OK);
  // Once AboutBox has returned, no dialog-class window with that caption may remain.
  EXPECT_EQ(user::FindWindowA("#32770", "About VarnexX Control"), nullptr);
}

// A plain window procedure for the parent window the control is hosted in.
LRESULT HolderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return user::DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The control only offers methods: its registration marks it invisible at
// run time, so a dialog hosting it neither shows nor paints it (its
// ellipse is for containers that draw it while a dialog is designed).
TEST_F(VarnexXTest, HostedControlIsInvisibleAtRunTime) {
  DWORD misc = 0;
  ASSERT_EQ(com::OleRegGetMiscStatus(kClsidVarnexX, com::DVASPECT_CONTENT, &misc), com::S_OK);
  // 0x30591 equals the 198033 written under MiscStatus\1, so OLE reports the registered status for
  // the content aspect.
  EXPECT_EQ(misc, 0x30591u);
  user::WNDCLASSA wc{};
  wc.lpfnWndProc = HolderProc;
  wc.lpszClassName = "VarnexXTestHolder";
  user::RegisterClassA(&wc);
  const HWND holder =
      user::CreateWindowExA(0, "VarnexXTestHolder", "", user::WS_POPUP | user::WS_VISIBLE, 0, 0, 60,
                            40, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(holder, nullptr);
  const HWND host =
      user::CreateControl(kClsidVarnexX, "", user::WS_VISIBLE, RECT{10, 20, 22, 28}, holder, 1002);
  ASSERT_NE(host, nullptr);
  EXPECT_FALSE(user::IsWindowVisible(host));
  EXPECT_NE(user::GetControlDispatch(host), nullptr);  // its methods stay reachable
  // Messages are pumped for 200 ms so that any painting the control would do has happened before
  // the surface is read.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  user::MSG msg{};
  while (std::chrono::steady_clock::now() < deadline) {
    if (user::PeekMessageA(&msg, nullptr, 0, 0, user::PM_REMOVE)) {
      user::DispatchMessageA(&msg);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The 12 by 8 area matches the host rectangle from 10,20 to 22,28. No black pixel in it means no
  // outline was drawn. A null surface skips the loop.
  const gdi::Bitmap* pixels = gdi::BitmapOf(user::GetWindowSurface(host));
  for (int y = 0; pixels != nullptr && y < 8; ++y) {
    for (int x = 0; x < 12; ++x) {
      EXPECT_FALSE(pixels->IsBlack(x, y)) << x << "," << y;
    }
  }
  user::DestroyWindow(holder);
}

// The control's verbs as its container meets them: edit (primary) and
// properties on the menu; properties opens the sheet with the page
// "General", dialog 200 with its one text, and OK closes it.
TEST_F(VarnexXTest, VerbsEditAndPropertiesOpeningTheSheetWithGeneral) {
  auto control = NewControl();
  auto object = control.As<com::IOleObject>();
  ASSERT_TRUE(object);
  com::Ptr<com::IEnumOLEVERB> verbs;
  ASSERT_EQ(object->EnumVerbs(verbs.Put()), com::S_OK);
  com::OLEVERB listed[3]{};
  ULONG fetched = 0;
  // Asking for three verbs when only two exist ends the enumeration with S_FALSE and a fetched
  // count of 2.
  EXPECT_EQ(verbs->Next(3, listed, &fetched), com::S_FALSE);
  ASSERT_EQ(fetched, 2u);
  EXPECT_EQ(listed[0].lVerb, 0);
  EXPECT_EQ(com::Utf8FromUtf16(listed[0].lpszVerbName), "&Edit");
  EXPECT_EQ(listed[1].lVerb, 1);
  EXPECT_EQ(com::Utf8FromUtf16(listed[1].lpszVerbName), "&Properties...");
  EXPECT_EQ(listed[1].grfAttribs, com::OLEVERBATTRIB_ONCONTAINERMENU);
  // The verb names are allocated for the caller, who frees them with CoTaskMemFree.
  com::CoTaskMemFree(listed[0].lpszVerbName);
  com::CoTaskMemFree(listed[1].lpszVerbName);

  EXPECT_EQ(object->DoVerb(com::OLEIVERB_PRIMARY, nullptr, nullptr, 0, nullptr, nullptr),
            com::S_OK);
  // Verb 2 lies beyond the two listed, so DoVerb answers OLEOBJ_S_INVALIDVERB, which is a success
  // code.
  EXPECT_EQ(object->DoVerb(2, nullptr, nullptr, 0, nullptr, nullptr), com::OLEOBJ_S_INVALIDVERB);

  HRESULT hr = com::E_UNEXPECTED;
  testing_env::DriveModal(
      "VarnexX Control Properties",
      [](HWND frame) {
        char text[64] = {};
        // The frame's first tab carries the page title, and no second tab exists.
        user::GetDlgItemTextA(frame, user::kPropertyFrameFirstTabId, text, sizeof text);
        EXPECT_STREQ(text, "General");
        EXPECT_EQ(user::GetDlgItem(frame, user::kPropertyFrameFirstTabId + 1), nullptr);
        // The page dialog is the frame's child with id 0.
        const HWND page = user::GetDlgItem(frame, 0);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(user::IsWindowVisible(page));
        user::GetDlgItemTextA(page, IDC_STATIC, text, sizeof text);
        EXPECT_STREQ(text, "No properties yet...");
        // The page exchanges no data: nothing to apply.
        EXPECT_FALSE(user::IsWindowEnabled(user::GetDlgItem(frame, user::kPropertyFrameApplyId)));
        user::SendMessageA(frame, user::WM_COMMAND, user::IDOK, 0);
      },
      [&] {
        // The properties verb opens the sheet modally, so DoVerb returns only after the IDOK sent
        // above.
        hr = object->DoVerb(com::OLEIVERB_PROPERTIES, nullptr, nullptr, 0, nullptr, nullptr);
      });
  EXPECT_EQ(hr, com::S_OK);
}

TEST_F(VarnexXTest, PersistedStateIsTheVersionStamp) {
  auto control = NewControl();
  auto persist = control.As<com::IPersistStream>();
  ASSERT_TRUE(persist);
  com::CLSID clsid{};
  EXPECT_EQ(persist->GetClassID(&clsid), com::S_OK);
  EXPECT_EQ(clsid, kClsidVarnexX);
  // A new control reports nothing unsaved.
  EXPECT_EQ(persist->IsDirty(), com::S_FALSE);

  auto stream = com::MemoryStream::Create();
  ASSERT_EQ(persist->Save(stream.Get(), TRUE), com::S_OK);
  // Save writes exactly these four bytes, and Load accepts them once the stream is rewound to its
  // start.
  EXPECT_EQ(stream->Bytes(), (std::vector<BYTE>{0x00, 0x00, 0x01, 0x00}));
  com::LARGE_INTEGER start{0};
  stream->Seek(start, com::STREAM_SEEK_SET, nullptr);
  EXPECT_EQ(persist->Load(stream.Get()), com::S_OK);
  // A two-byte stream is shorter than what Save writes, and Load fails with E_FAIL.
  auto cut = com::MemoryStream::Create(std::vector<BYTE>{0x00, 0x00});
  EXPECT_EQ(persist->Load(cut.Get()), com::E_FAIL);
}

TEST_F(VarnexXTest, OnePropertyPageShowingDialog200) {
  auto control = NewControl();
  auto specify = control.As<com::ISpecifyPropertyPages>();
  ASSERT_TRUE(specify);
  com::CAUUID pages{};
  ASSERT_EQ(specify->GetPages(&pages), com::S_OK);
  ASSERT_EQ(pages.cElems, 1u);
  EXPECT_EQ(pages.pElems[0], kClsidVarnexXPropPage);
  com::CoTaskMemFree(pages.pElems);

  com::Ptr<com::IPropertyPage> page;
  ASSERT_EQ(com::CoCreateInstance(kClsidVarnexXPropPage, nullptr, com::CLSCTX_INPROC_SERVER,
                                  com::IID_IPropertyPage, page.PutVoid()),
            com::S_OK);
  com::PROPPAGEINFO info{};
  ASSERT_EQ(page->GetPageInfo(&info), com::S_OK);
  EXPECT_EQ(com::Utf8FromUtf16(info.pszTitle), "General");
  // The page info must report 250 by 62 dialog units converted to pixels by MapDialogRect.
  RECT units{0, 0, 250, 62};
  user::MapDialogRect(nullptr, &units);
  EXPECT_EQ(info.size.cx, units.right);
  EXPECT_EQ(info.size.cy, units.bottom);
  com::CoTaskMemFree(info.pszTitle);

  // The sheet's window; the page becomes its child.
  const HWND sheet = user::CreateWindowExA(0, "#32770", "Sheet", user::WS_POPUP, 0, 0, 400, 200,
                                           nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(sheet, nullptr);
  com::IUnknown* objects[] = {control.Get()};
  EXPECT_EQ(page->SetObjects(1, objects), com::S_OK);
  // The area is 375 pixels wide (385 - 10), and the activated page dialog must take that width as
  // its client width.
  const RECT area{10, 10, 385, 111};
  ASSERT_EQ(page->Activate(sheet, &area, TRUE), com::S_OK);
  const HWND dialog = user::GetDlgItem(sheet, 0);
  ASSERT_NE(dialog, nullptr);
  RECT placed{};
  user::GetClientRect(dialog, &placed);
  EXPECT_EQ(placed.right, 375);
  // The single label has id -1, the IDC_STATIC value. It shows the page text and is marked
  // visible.
  const HWND label = user::GetDlgItem(dialog, -1);
  ASSERT_NE(label, nullptr);
  char text[64] = {};
  user::GetWindowTextA(label, text, sizeof text);
  EXPECT_STREQ(text, "No properties yet...");
  EXPECT_TRUE(ItemVisible(label));
  // Nothing was edited, so the page reports itself clean before Deactivate.
  EXPECT_EQ(page->IsPageDirty(), com::S_FALSE);
  EXPECT_EQ(page->Deactivate(), com::S_OK);
  user::DestroyWindow(sheet);
}

// The toolbox picture named by the registration, and the about box's icon,
// are compiled into the module.
TEST_F(VarnexXTest, ModuleCarriesItsPictures) {
  void* module = dlopen(VARNEXX_SCALED_PATH, RTLD_NOW);
  ASSERT_NE(module, nullptr);
  // ModuleFromAddress finds the module handle from an address inside it, here an export, so that
  // its resources can be loaded.
  const HMODULE handle = shell::ModuleFromAddress(dlsym(module, "DllGetClassObject"));
  // Bitmap 1 is the one the ToolboxBitmap32 value names.
  const HBITMAP toolbox = gdi::LoadBitmapA(handle, gdi::MAKEINTRESOURCEA(1));
  ASSERT_NE(toolbox, nullptr);
  const gdi::Bitmap* bits = gdi::BitmapOf(toolbox);
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(bits->Width(), 16);
  EXPECT_EQ(bits->Height(), 15);
  EXPECT_TRUE(bits->IsBlack(1, 7));   // the outline
  EXPECT_FALSE(bits->IsBlack(8, 7));  // the inside
  gdi::DeleteObject(toolbox);
  // The about box icon is present as ICON resource 1.
  EXPECT_FALSE(gdi::FindResourceBytes(handle, "ICON", 1).empty());
  dlclose(module);
}

TEST_F(VarnexXTest, ModuleAnswersOnlyItsOwnClasses) {
  void* module = dlopen(VARNEXX_SCALED_PATH, RTLD_NOW);
  ASSERT_NE(module, nullptr);
  using GetClassObject = HRESULT (*)(com::REFCLSID, com::REFIID, void**);
  auto get = reinterpret_cast<GetClassObject>(dlsym(module, "DllGetClassObject"));
  ASSERT_NE(get, nullptr);
  // factory starts out non-null so that the check below shows the failure path clears it.
  void* factory = reinterpret_cast<void*>(1);
  // The type library id is not a class the module serves.
  EXPECT_EQ(get(kLibidVarnexX, com::IID_IClassFactory, &factory), com::CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(factory, nullptr);
  dlclose(module);
}

// The shipped module keeps its own pauses whatever the environment holds:
// taking a free display is followed by its full second.
TEST_F(VarnexXTest, ShippedModuleIgnoresTheTestTimeScale) {
  // Registering the shipped module replaces the scaled build for this test. The divisor of 100 set
  // in SetUp is still in the environment.
  ASSERT_FALSE(testing_env::RegisterModule(VARNEXX_PATH).empty());
  auto control = NewControl();
  ASSERT_TRUE(control);
  bool owner = false;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Lock(control.Get(), "#32770", "Halvent", "/opt/halvent", &owner), com::S_OK);
  EXPECT_TRUE(owner);
  // A full 1000 ms pause, with the divisor still set, shows the shipped module keeps its own
  // timing.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  // The shipped binary does not even contain the variable's name.
  EXPECT_EQ(ReadFileText(VARNEXX_PATH).find(kTestTimeDivisorVariable), std::string::npos);
}

}  // namespace
