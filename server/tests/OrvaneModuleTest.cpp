// The module liborvane.so as the platform meets it: its registration keys,
// its class object and unload answer, its type library, and the control's
// properties through late binding. Registered with varnex-regsvr into this
// test's own registry; no display module is present.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/com/Com.h"
#include "platform/com/OleObject.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/ResourceTable.h"
#include "platform/gdi/StdFont.h"
#include "platform/shell/Shell.h"
#include "platform/user/PropertyFrame.h"
#include "platform/user/User.h"
#include "server/internal/OrvaneXIds.h"
#include "server/tests/OrvaneXSupport.h"
#include "testing/ChildProcess.h"
#include "testing/ModalWindow.h"
#include "testing/RegisteredModule.h"

namespace {

using namespace orvane;
using com::Variant;

using testing_env::ClassesRootValue;

const std::string kClassKey = "CLSID\\" + com::FormatGuid(kClsidOrvaneX);

class OrvaneModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test registers the module into its own registry and keeps the registered path, which
    // the InprocServer32 and ToolboxBitmap32 values must name.
    m_modulePath = testing_env::RegisterModule(ORVANE_PATH);
    ASSERT_FALSE(m_modulePath.empty());
    // COM starts only after registration succeeds. A failure in either step ends the test before
    // any control is made.
    ASSERT_EQ(com::CoInitialize(nullptr), com::S_OK);
  }
  void TearDown() override {
    // Unused libraries are freed before uninitializing, so a module that answers yes to
    // DllCanUnloadNow is released between tests.
    com::CoFreeUnusedLibraries();
    com::CoUninitialize();
  }

  // Creates a control by class id through the registration, as a client would.
  com::Ptr<com::IDispatch> NewControl() { return testing_env::NewRegisteredControl(kClsidOrvaneX); }

  std::string m_modulePath;
};

TEST_F(OrvaneModuleTest, RegistrationWritesTheClassKeysAndUnregistrationRemovesThem) {
  // Each case is a key under the classes root, a value name (null for the key's default value) and
  // the expected text.
  struct Case {
    std::string key;
    const char* name;
    std::string value;
  } cases[] = {
      {kClassKey, nullptr, "OrvaneX Element"},
      {kClassKey + "\\InprocServer32", nullptr, m_modulePath},
      {kClassKey + "\\InprocServer32", "ThreadingModel", "Apartment"},
      {kClassKey + "\\ProgID", nullptr, "Orvane.OrvaneX"},
      {"Orvane.OrvaneX", nullptr, "OrvaneX Element"},
      {"Orvane.OrvaneX\\Clsid", nullptr, "{1B5298AA-C5DE-41BD-A6FC-361B79ACA996}"},
      {kClassKey + "\\Version", nullptr, "1.0"},
      {kClassKey + "\\TypeLib", nullptr, "{76A91852-B50C-4802-BDE7-71048C9D5157}"},
      {kClassKey + "\\MiscStatus", nullptr, "0"},
      {kClassKey + "\\MiscStatus\\1", nullptr, "205201"},
      {kClassKey + "\\ToolboxBitmap32", nullptr, m_modulePath + ",1"},
      {kClassKey + "\\Control", nullptr, ""},
      {kClassKey + "\\Verb", nullptr, ""},
      {kClassKey + "\\Verb\\0", nullptr, "Eigenschaften,0,2"},
      {"TypeLib\\{76A91852-B50C-4802-BDE7-71048C9D5157}\\1.0", nullptr, "Orvane Bibliothek"},
      {"Interface\\{CFD8604A-68B6-41C8-AB41-444AE176FCD3}", nullptr, "IOrvaneX"},
      {"Interface\\{6CBA9386-6F67-42DD-8FE7-30CB66A1AF0A}", nullptr, "IOrvaneXEvents"},
  };
  for (const Case& c : cases) {
    // The key and value name are streamed, so a failure shows which case broke.
    EXPECT_EQ(ClassesRootValue(c.key, c.name), c.value) << c.key << " " << (c.name ? c.name : "");
  }
  // The ProgID must lead back to the same class id that the CLSID key uses.
  com::CLSID byProgId{};
  EXPECT_EQ(com::CLSIDFromProgID("Orvane.OrvaneX", &byProgId), com::S_OK);
  EXPECT_EQ(byProgId, kClsidOrvaneX);

  // The unregistering run must exit with 0, and its output is shown when it does not.
  const auto run = testing_env::RunProgram({VARNEX_REGSVR_PATH, "-u", "-s", ORVANE_PATH});
  ASSERT_EQ(run.status, 0) << run.output;
  // Afterwards every listed key is gone, which ClassesRootValue reports as "<no key>", and
  // creation by class id fails as not registered.
  for (const Case& c : cases) EXPECT_EQ(ClassesRootValue(c.key), "<no key>") << c.key;
  com::Ptr<com::IDispatch> control;
  EXPECT_EQ(com::CoCreateInstance(kClsidOrvaneX, nullptr, com::CLSCTX_INPROC_SERVER,
                                  com::IID_IDispatch, control.PutVoid()),
            com::REGDB_E_CLASSNOTREG);
}

// The four exports, called as the platform calls them.
// The one registered verb, "Eigenschaften", is the primary verb: the
// property sheet of a control that has no pages, closed by Cancel.
TEST_F(OrvaneModuleTest, RegisteredVerbOpensThePropertySheetWithoutPages) {
  auto control = NewControl();
  auto object = control.As<com::IOleObject>();
  ASSERT_TRUE(object);
  com::Ptr<com::IEnumOLEVERB> verbs;
  ASSERT_EQ(object->EnumVerbs(verbs.Put()), com::S_OK);
  // Room for two verbs: S_FALSE with one fetched proves exactly one verb is listed.
  com::OLEVERB listed[2]{};
  ULONG fetched = 0;
  EXPECT_EQ(verbs->Next(2, listed, &fetched), com::S_FALSE);
  ASSERT_EQ(fetched, 1u);
  // The single verb is the primary one, carries no menu flags and is offered on the container's
  // menu.
  EXPECT_EQ(listed[0].lVerb, com::OLEIVERB_PRIMARY);
  EXPECT_EQ(com::Utf8FromUtf16(listed[0].lpszVerbName), "Eigenschaften");
  EXPECT_EQ(listed[0].fuFlags, 0u);
  EXPECT_EQ(listed[0].grfAttribs, com::OLEVERBATTRIB_ONCONTAINERMENU);
  // The caller owns the returned verb name, so it goes back to the task allocator.
  com::CoTaskMemFree(listed[0].lpszVerbName);
  // Verb 1 is not registered, so DoVerb refuses it.
  EXPECT_EQ(object->DoVerb(1, nullptr, nullptr, 0, nullptr, nullptr), com::OLEOBJ_S_INVALIDVERB);

  HRESULT hr = com::E_UNEXPECTED;
  // The first callback acts on the window titled "OrvaneX Properties". The second is the DoVerb
  // call that shows it and returns once the window is closed.
  testing_env::DriveModal(
      "OrvaneX Properties",
      [](HWND frame) {
        // No first tab means the sheet has no pages. Cancel then closes it, and DoVerb still
        // reports S_OK.
        EXPECT_EQ(user::GetDlgItem(frame, user::kPropertyFrameFirstTabId), nullptr);
        user::SendMessageA(frame, user::WM_COMMAND, user::IDCANCEL, 0);
      },
      [&] { hr = object->DoVerb(com::OLEIVERB_PRIMARY, nullptr, nullptr, 0, nullptr, nullptr); });
  EXPECT_EQ(hr, com::S_OK);
}

TEST_F(OrvaneModuleTest, ClassObjectAndUnloadAnswer) {
  // The module is opened directly so that its exports can be called without COM's class lookup.
  void* module = dlopen(ORVANE_PATH, RTLD_NOW);
  ASSERT_NE(module, nullptr) << dlerror();
  using GetClassObject = HRESULT (*)(com::REFCLSID, com::REFIID, void**);
  using Entry = HRESULT (*)();
  // All four exports must exist. Only DllGetClassObject and DllCanUnloadNow are called here.
  auto getClassObject = reinterpret_cast<GetClassObject>(dlsym(module, "DllGetClassObject"));
  auto canUnload = reinterpret_cast<Entry>(dlsym(module, "DllCanUnloadNow"));
  ASSERT_NE(getClassObject, nullptr);
  ASSERT_NE(canUnload, nullptr);
  ASSERT_NE(dlsym(module, "DllRegisterServer"), nullptr);
  ASSERT_NE(dlsym(module, "DllUnregisterServer"), nullptr);

  // Another class: no object, and the slot is cleared.
  void* object = reinterpret_cast<void*>(1);
  // The slot was preset to 1, so a null afterwards proves the refusal wrote it. The same holds for
  // an unsupported interface on the right class.
  EXPECT_EQ(getClassObject(com::MakeGuid("{59BAFFEE-06F1-448E-B950-259E07E114BB}"),
                           com::IID_IClassFactory, &object),
            com::CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(getClassObject(kClsidOrvaneX, com::IID_IStream, &object), com::E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  // With no class object or control alive, the module may be unloaded.
  EXPECT_EQ(canUnload(), com::S_OK);

  {
    com::Ptr<com::IClassFactory> factory;
    ASSERT_EQ(getClassObject(kClsidOrvaneX, com::IID_IClassFactory, factory.PutVoid()), com::S_OK);
    EXPECT_EQ(canUnload(), com::S_FALSE) << "a client holds the class object";
    // LockServer(TRUE) keeps the module from unloading after every object is released, as the
    // later S_FALSE shows.
    EXPECT_EQ(factory->LockServer(TRUE), com::S_OK);
    com::Ptr<com::IDispatch> first;
    com::Ptr<com::IDispatch> second;
    EXPECT_EQ(factory->CreateInstance(nullptr, com::IID_IDispatch, first.PutVoid()), com::S_OK);
    EXPECT_EQ(factory->CreateInstance(nullptr, com::IID_IDispatch, second.PutVoid()), com::S_OK);
    EXPECT_NE(first.Get(), second.Get()) << "one new control per request";
    com::Ptr<com::IUnknown> outer;
    // Passing an outer unknown asks for aggregation, which the factory refuses.
    EXPECT_EQ(factory->CreateInstance(first.Get(), com::IID_IUnknown, outer.PutVoid()),
              com::CLASS_E_NOAGGREGATION);
    // Releasing the factory and both controls leaves only the server lock.
    factory.Reset();
    first.Reset();
    second.Reset();
    EXPECT_EQ(canUnload(), com::S_FALSE) << "the module is still locked";
    // A fresh factory undoes the lock and is released at the scope's end, so nothing holds the
    // module afterwards.
    ASSERT_EQ(getClassObject(kClsidOrvaneX, com::IID_IClassFactory, factory.PutVoid()), com::S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), com::S_OK);
  }
  EXPECT_EQ(canUnload(), com::S_OK);

  // The toolbox picture that the registration names is the module's bitmap 1.
  const HMODULE handle = shell::ModuleFromAddress(dlsym(module, "DllGetClassObject"));
  const HBITMAP toolbox = gdi::LoadBitmapA(handle, gdi::MAKEINTRESOURCEA(1));
  ASSERT_NE(toolbox, nullptr);
  const gdi::Bitmap* bits = gdi::BitmapOf(toolbox);
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(bits->Width(), 24);
  EXPECT_EQ(bits->Height(), 24);
  EXPECT_TRUE(bits->IsBlack(1, 5));  // the display's frame
  gdi::DeleteObject(toolbox);
  dlclose(module);
}

// The process is out of descriptors when a control is asked for: its device
// component cannot start watching for devices, so the class object refuses
// the control with a result code and the reason, and makes controls again
// once descriptors are back.
TEST_F(OrvaneModuleTest, ControlWhoseDeviceComponentCannotBeMadeIsRefusedWithItsReason) {
  // The class object is fetched before the limit drops, so only CreateInstance meets the shortage.
  com::Ptr<com::IClassFactory> factory;
  ASSERT_EQ(com::CoGetClassObject(kClsidOrvaneX, com::CLSCTX_INPROC_SERVER, nullptr,
                                  com::IID_IClassFactory, factory.PutVoid()),
            com::S_OK);
  user::MSG message{};
  user::PeekMessageA(&message, nullptr, 0, 0, user::PM_NOREMOVE);  // this thread's queue exists
  // One control made and let go first. The undefined-behaviour sanitizer
  // checks an object's type at its first member call through a pipe, which
  // it cannot open once no descriptor is left; afterwards it remembers.
  {
    com::Ptr<com::IDispatch> first;
    ASSERT_EQ(factory->CreateInstance(nullptr, com::IID_IDispatch, first.PutVoid()), com::S_OK);
  }

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // dup returns the lowest free descriptor, and every lower number is in use. With 0 to 6 open,
  // dup gives 7, and a soft limit of 7 makes the next open fail with too many open files.
  const int lowestFree = dup(0);
  ASSERT_GE(lowestFree, 0);
  close(lowestFree);
  // Only the soft limit changes, so the saved limits can be set back.
  rlimit none = saved;
  none.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  com::Ptr<com::IDispatch> control;
  const HRESULT refused = factory->CreateInstance(nullptr, com::IID_IDispatch, control.PutVoid());
  // The reason is read right after the refusal. The limit is restored before any check, so a
  // failing expectation cannot leave the process short of descriptors.
  const std::string reason = com::GetLastErrorText();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);

  EXPECT_EQ(refused, com::E_UNEXPECTED);
  EXPECT_FALSE(control);
  // The reason names the failing eventfd creation and carries the system's error text.
  EXPECT_NE(reason.find("OrvaneX: eventfd for "), std::string::npos) << reason;
  EXPECT_NE(reason.find("Too many open files"), std::string::npos) << reason;

  // With descriptors back, the same factory makes a control again, so the refusal left nothing
  // behind.
  EXPECT_EQ(factory->CreateInstance(nullptr, com::IID_IDispatch, control.PutVoid()), com::S_OK);
  EXPECT_TRUE(control);
}

TEST_F(OrvaneModuleTest, TypeLibraryPublishesTheWholeContract) {
  com::Ptr<com::ITypeLib> lib;
  // Version 1.0 of the library is loaded through the registration. On failure, the last error text
  // says why.
  ASSERT_EQ(com::LoadRegTypeLib(kLibidOrvane, 1, 0, 0, lib.Put()), com::S_OK)
      << com::GetLastErrorText();
  const com::TypeLibDesc* desc = nullptr;
  ASSERT_EQ(lib->GetLibraryDesc(&desc), com::S_OK);
  EXPECT_EQ(desc->name, "Orvane");
  EXPECT_EQ(desc->help, "Orvane Bibliothek");
  EXPECT_EQ(desc->major, 1);
  EXPECT_EQ(desc->minor, 0);

  // The one coclass is creatable and a control. Its default interface is the dual IOrvaneX, and
  // its default source is the events interface.
  ASSERT_EQ(desc->coclasses.size(), 1u);
  const com::CoclassDesc& coclass = desc->coclasses[0];
  EXPECT_EQ(coclass.name, "OrvaneX");
  EXPECT_EQ(coclass.help, "OrvaneX Element");
  EXPECT_EQ(coclass.flags, com::kCoclassCreatable | com::kCoclassControl);
  ASSERT_EQ(coclass.interfaces.size(), 2u);
  EXPECT_EQ(coclass.interfaces[0].desc->iid, kIidIOrvaneX);
  EXPECT_EQ(coclass.interfaces[0].flags, com::kImplDefault);
  EXPECT_EQ(coclass.interfaces[1].desc->iid, kIidIOrvaneXEvents);
  EXPECT_EQ(coclass.interfaces[1].flags, com::kImplDefault | com::kImplSource);

  // The enumerations are compared in order, each with its GUID and its members' names and values.
  ASSERT_EQ(desc->enums.size(), 4u);
  struct EnumCase {
    const char* name;
    com::GUID guid;
    std::vector<std::pair<std::string, LONG>> items;
  } enums[] = {
      {"TxActiveFormBorderStyle",
       kGuidTxActiveFormBorderStyle,
       {{"afbNone", 0}, {"afbSingle", 1}, {"afbSunken", 2}, {"afbRaised", 3}}},
      {"TxPrintScale",
       kGuidTxPrintScale,
       {{"poNone", 0}, {"poProportional", 1}, {"poPrintToFit", 2}}},
      {"TxMouseButton", kGuidTxMouseButton, {{"mbLeft", 0}, {"mbRight", 1}, {"mbMiddle", 2}}},
      {"TxHelpType", kGuidTxHelpType, {{"htKeyword", 0}, {"htContext", 1}}},
  };
  for (std::size_t i = 0; i < std::size(enums); ++i) {
    EXPECT_EQ(desc->enums[i].name, enums[i].name);
    EXPECT_EQ(desc->enums[i].guid, enums[i].guid) << enums[i].name;
    std::vector<std::pair<std::string, LONG>> items;
    // Members are flattened to name and value pairs, so a mismatch prints the whole list.
    for (const auto& item : desc->enums[i].items) items.emplace_back(item.name, item.value);
    EXPECT_EQ(items, enums[i].items) << enums[i].name;
  }

  ASSERT_EQ(desc->interfaces.size(), 2u);
  // The dual interface comes first and the events dispinterface second.
  const com::InterfaceDesc& dual = *desc->interfaces[0];
  EXPECT_EQ(dual.name, "IOrvaneX");
  EXPECT_EQ(dual.help, "Dispatch-Schnittstelle für OrvaneX-Element");
  EXPECT_EQ(dual.kind, com::InterfaceKind::kDual);
  EXPECT_EQ(dual.flags,
            com::kInterfaceDual | com::kInterfaceOleAutomation | com::kInterfaceDispatchable);

  // Every operation: dispatch id, type, get/put, hidden flag.
  constexpr com::VARTYPE B = com::VT_BOOL, I4 = com::VT_I4, I2 = com::VT_I2, S = com::VT_BSTR,
                         D = com::VT_DISPATCH;
  struct Prop {
    const char* name;
    com::DISPID id;
    com::VARTYPE type;
    bool readOnly;
    bool hidden;
  } props[] = {
      {"Visible", 1, B, false, true},
      {"AutoScroll", 2, B, false, false},
      {"AutoSize", 3, B, false, false},
      {"AxBorderStyle", 4, I4, false, false},
      {"Caption", -518, S, false, false},
      {"Color", -501, I4, false, false},
      {"Font", -512, D, false, false},
      {"KeyPreview", 5, B, false, false},
      {"PixelsPerInch", 6, I4, false, false},
      {"PrintScale", 7, I4, false, false},
      {"Scaled", 8, B, false, false},
      {"Active", 9, B, true, true},
      {"DropTarget", 10, B, false, true},
      {"HelpFile", 11, S, false, true},
      {"DoubleBuffered", 12, B, false, true},
      {"AlignDisabled", 13, B, true, true},
      {"VisibleDockClientCount", 14, I4, true, true},
      {"Enabled", -514, B, false, true},
      {"Cursor", 15, I2, false, false},
      {"HelpType", 16, I4, false, false},
      {"HelpKeyword", 17, S, false, false},
      {"IRCommands", 19, S, false, false},
      {"Flags", 20, I4, false, false},
      {"CurrentIRCommand", 21, S, false, false},
  };
  for (const Prop& p : props) {
    // A getter must exist with the listed name, result type and hidden flag. A put exists exactly
    // when the property is writable, and it takes one parameter of the property's type.
    const com::MemberDesc* get = dual.Find(p.id, com::DISPATCH_PROPERTYGET);
    ASSERT_NE(get, nullptr) << p.name;
    EXPECT_EQ(get->name, p.name);
    EXPECT_EQ(get->result, p.type) << p.name;
    EXPECT_EQ((get->flags & com::kMemberHidden) != 0, p.hidden) << p.name;
    const com::MemberDesc* put = dual.Find(p.id, com::DISPATCH_PROPERTYPUT);
    EXPECT_EQ(put == nullptr, p.readOnly) << p.name;
    if (put != nullptr) {
      ASSERT_EQ(put->params.size(), 1u) << p.name;
      EXPECT_EQ(put->params[0].type, p.type) << p.name;
    }
  }
  // Font alone also accepts a put by reference.
  EXPECT_NE(dual.Find(kDispidFont, com::DISPATCH_PROPERTYPUTREF), nullptr);
  // SetBitmap takes one dispatch object and returns nothing. SwitchOff takes no parameters.
  const com::MemberDesc* setBitmap = dual.Find(kDispidSetBitmap, com::DISPATCH_METHOD);
  ASSERT_NE(setBitmap, nullptr);
  ASSERT_EQ(setBitmap->params.size(), 1u);
  EXPECT_EQ(setBitmap->params[0].type, com::VT_DISPATCH);
  EXPECT_EQ(setBitmap->result, com::VT_EMPTY);
  const com::MemberDesc* switchOff = dual.Find(kDispidSwitchOff, com::DISPATCH_METHOD);
  ASSERT_NE(switchOff, nullptr);
  EXPECT_TRUE(switchOff->params.empty());

  const com::InterfaceDesc& events = *desc->interfaces[1];
  EXPECT_EQ(events.name, "IOrvaneXEvents");
  EXPECT_EQ(events.help, "Ereignisschnittstelle für OrvaneX-Element");
  EXPECT_EQ(events.kind, com::InterfaceKind::kDispinterface);
  std::vector<std::pair<std::string, com::DISPID>> eventIds;
  // Event members must come in exactly this order with these ids, leaving 4, 8 to 10 and 12 to 15
  // unused.
  for (const auto& member : events.members) eventIds.emplace_back(member.name, member.id);
  EXPECT_EQ(eventIds, (std::vector<std::pair<std::string, com::DISPID>>{{"OnActivate", 1},
                                                                        {"OnClick", 2},
                                                                        {"OnCreate", 3},
                                                                        {"OnDblClick", 5},
                                                                        {"OnDestroy", 6},
                                                                        {"OnDeactivate", 7},
                                                                        {"OnKeyPress", 11},
                                                                        {"OnPaint", 16}}));
  const com::MemberDesc* keyPress = events.Find(kEventOnKeyPress, com::DISPATCH_METHOD);
  ASSERT_NE(keyPress, nullptr);
  ASSERT_EQ(keyPress->params.size(), 1u);
  EXPECT_EQ(keyPress->params[0].name, "Key");
  // Key is a by-reference short, so a handler receives the key through a pointer.
  EXPECT_EQ(keyPress->params[0].type, com::VT_BYREF | com::VT_I2);
}

// The standard form properties keep what is put and affect nothing else;
// the control's own three properties keep nothing.
TEST_F(OrvaneModuleTest, PropertiesReadBackWhatWasPut) {
  com::Ptr<com::IDispatch> control = NewControl();
  ASSERT_TRUE(control);
  // get expects S_OK and returns the value. put returns the result for the caller to check.
  auto get = [&](com::DISPID id) {
    Variant value;
    EXPECT_EQ(com::InvokeById(control.Get(), id, com::DISPATCH_PROPERTYGET, {}, value.Put()),
              com::S_OK)
        << id;
    return value;
  };
  auto put = [&](com::DISPID id, const Variant& value) {
    return com::InvokeById(control.Get(), id, com::DISPATCH_PROPERTYPUT, {value});
  };
  // Values match only with the same type and, for bool, short, long and string, the same content.
  // Any other type never matches.
  auto same = [](const Variant& a, const Variant& b) {
    if (a.Type() != b.Type()) return false;
    switch (a.Type()) {
      case com::VT_BOOL:
        return a.Get().boolVal == b.Get().boolVal;
      case com::VT_I2:
        return a.Get().iVal == b.Get().iVal;
      case com::VT_I4:
        return a.Get().lVal == b.Get().lVal;
      case com::VT_BSTR:
        return com::Utf8FromBstr(a.Get().bstrVal) == com::Utf8FromBstr(b.Get().bstrVal);
      default:
        return false;
    }
  };
  const Variant t(com::VARIANT_TRUE);
  const Variant f(com::VARIANT_FALSE);
  // Each case names a property, its value on a new control and a different value to put.
  struct Case {
    const char* name;
    com::DISPID id;
    Variant initial;
    Variant other;
  } cases[] = {
      {"Visible", kDispidVisible, f, t},
      {"AutoScroll", kDispidAutoScroll, f, t},
      {"AutoSize", kDispidAutoSize, f, t},
      {"AxBorderStyle", kDispidAxBorderStyle, Variant(LONG{afbNone}), Variant(LONG{afbSunken})},
      {"Caption", kDispidCaption, Variant("OrvaneX"), Variant("Anzeige ü")},
      {"Color", kDispidColor, Variant(static_cast<LONG>(0x8000000F)), Variant(LONG{0x00FF00})},
      {"KeyPreview", kDispidKeyPreview, f, t},
      {"PixelsPerInch", kDispidPixelsPerInch, Variant(LONG{96}), Variant(LONG{120})},
      {"PrintScale", kDispidPrintScale, Variant(LONG{poProportional}), Variant(LONG{poPrintToFit})},
      {"Scaled", kDispidScaled, t, f},
      {"DropTarget", kDispidDropTarget, f, t},
      {"HelpFile", kDispidHelpFile, Variant(""), Variant("orvane.hlp")},
      {"DoubleBuffered", kDispidDoubleBuffered, f, t},
      {"Enabled", kDispidEnabled, t, f},
      {"Cursor", kDispidCursor, Variant(SHORT{0}), Variant(SHORT{-11})},
      {"HelpType", kDispidHelpType, Variant(LONG{htContext}), Variant(LONG{htKeyword})},
      {"HelpKeyword", kDispidHelpKeyword, Variant(""), Variant("display")},
  };
  // Each property must start at its initial value, accept the other one and read that back.
  for (const Case& c : cases) {
    EXPECT_TRUE(same(get(c.id), c.initial)) << c.name;
    EXPECT_EQ(put(c.id, c.other), com::S_OK) << c.name;
    EXPECT_TRUE(same(get(c.id), c.other)) << c.name;
  }
  // Read-only members refuse a put and keep their value.
  struct ReadOnly {
    com::DISPID id;
    Variant value;
  } readOnly[] = {{kDispidActive, f},
                  {kDispidAlignDisabled, f},
                  {kDispidVisibleDockClientCount, Variant(LONG{0})}};
  // A put on a read-only member fails as member not found, and the get still returns the listed
  // value.
  for (const ReadOnly& r : readOnly) {
    EXPECT_EQ(put(r.id, r.value), com::DISP_E_MEMBERNOTFOUND) << r.id;
    EXPECT_TRUE(same(get(r.id), r.value)) << r.id;
  }
  // IRCommands, Flags and CurrentIRCommand keep nothing.
  EXPECT_EQ(put(kDispidIRCommands, Variant("1,2,3")), com::S_OK);
  EXPECT_EQ(put(kDispidFlags, Variant(LONG{77})), com::S_OK);
  EXPECT_EQ(put(kDispidCurrentIRCommand, Variant("Play")), com::S_OK);
  // Whatever was put, the reads give an empty string or zero.
  EXPECT_TRUE(same(get(kDispidIRCommands), Variant("")));
  EXPECT_TRUE(same(get(kDispidFlags), Variant(LONG{0})));
  EXPECT_TRUE(same(get(kDispidCurrentIRCommand), Variant("")));
}

TEST_F(OrvaneModuleTest, FontTakesTheDescriptionOfAnotherFontObject) {
  com::Ptr<com::IDispatch> control = NewControl();
  ASSERT_TRUE(control);
  // font reads the Font property as a dispatch object. part reads one property of any font object.
  auto font = [&] {
    Variant value;
    EXPECT_EQ(
        com::InvokeById(control.Get(), kDispidFont, com::DISPATCH_PROPERTYGET, {}, value.Put()),
        com::S_OK);
    EXPECT_EQ(value.Type(), com::VT_DISPATCH);
    return com::Ptr<com::IDispatch>(value.Get().pdispVal);
  };
  auto part = [](com::IDispatch* object, com::DISPID id) {
    Variant value;
    EXPECT_EQ(com::InvokeById(object, id, com::DISPATCH_PROPERTYGET, {}, value.Put()), com::S_OK);
    return value;
  };
  com::Ptr<com::IDispatch> initial = font();
  ASSERT_TRUE(initial);
  EXPECT_EQ(com::Utf8FromBstr(part(initial.Get(), gdi::DISPID_FONT_NAME).Get().bstrVal),
            "MS Sans Serif");
  // A new control's font is 8 points.
  EXPECT_EQ(part(initial.Get(), gdi::DISPID_FONT_SIZE).Get().lVal, 8);

  std::u16string name = u"Arial";
  // The size is a currency value scaled by 10000, so 120000 means 12 points. After the bold weight
  // and charset 0 come italic on, underline off and strikethrough off.
  gdi::FONTDESC desc{
      sizeof(gdi::FONTDESC), name.data(), {120000}, gdi::FW_BOLD, 0, TRUE, FALSE, FALSE};
  com::Ptr<com::IDispatch> arial;
  ASSERT_EQ(gdi::OleCreateFontIndirect(&desc, gdi::IID_IFontDisp, arial.PutVoid()), com::S_OK);
  // A put by value takes over the other font's description, as the reads of name, size, bold and
  // italic show.
  EXPECT_EQ(com::InvokeById(control.Get(), kDispidFont, com::DISPATCH_PROPERTYPUT,
                            {Variant(arial.Get())}),
            com::S_OK);
  // The font is fetched again after the put, so the reads see the new description.
  com::Ptr<com::IDispatch> now = font();
  EXPECT_EQ(com::Utf8FromBstr(part(now.Get(), gdi::DISPID_FONT_NAME).Get().bstrVal), "Arial");
  EXPECT_EQ(part(now.Get(), gdi::DISPID_FONT_SIZE).Get().lVal, 12);
  EXPECT_EQ(part(now.Get(), gdi::DISPID_FONT_BOLD).Get().boolVal, com::VARIANT_TRUE);
  EXPECT_EQ(part(now.Get(), gdi::DISPID_FONT_ITALIC).Get().boolVal, com::VARIANT_TRUE);

  // By reference too; no font at all is refused with a reason.
  EXPECT_EQ(com::InvokeById(arial.Get(), gdi::DISPID_FONT_NAME, com::DISPATCH_PROPERTYPUT,
                            {Variant("Liberation Sans")}),
            com::S_OK);
  // The source font was renamed first, then handed over by reference, and the control's font reads
  // back the new name.
  EXPECT_EQ(com::InvokeById(control.Get(), kDispidFont, com::DISPATCH_PROPERTYPUTREF,
                            {Variant(arial.Get())}),
            com::S_OK);
  EXPECT_EQ(com::Utf8FromBstr(part(font().Get(), gdi::DISPID_FONT_NAME).Get().bstrVal),
            "Liberation Sans");
  std::string error;
  // A null dispatch pointer is refused with E_INVALIDARG, and the error string receives the
  // reason.
  EXPECT_EQ(com::InvokeById(control.Get(), kDispidFont, com::DISPATCH_PROPERTYPUT,
                            {Variant(static_cast<com::IDispatch*>(nullptr))}, nullptr, &error),
            com::E_INVALIDARG);
  EXPECT_FALSE(error.empty());
}

}  // namespace
