// The tally module registered with varnex-regsvr into this test's own
// registry, then created, called, and unloaded through the runtime.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/com/Com.h"
#include "platform/com/tests/TallySink.h"
#include "platform/registry/Registry.h"
#include "testing/ChildProcess.h"
#include "testing/RegisteredModule.h"
#include "testing/TestEnv.h"

namespace com {
namespace {

using testing_env::RunProgram;

// Asks for a handle only if the library is already mapped (RTLD_NOLOAD), so the check never loads
// it; the dlclose gives back the reference that dlopen added, so the check does not keep the
// module loaded.
bool IsLoaded(const char* path) {
  void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

using testing_env::ClassesRootValue;

// Creates the key under the classes root if needed and sets its default value; the size counts the
// terminating zero, so "abc" is written as 4 bytes. A failed ASSERT returns from this function
// only, not from the test.
void WriteValue(const std::string& key, const std::string& value) {
  HKEY handle = nullptr;
  ASSERT_EQ(registry::RegCreateKeyExA(registry::HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0,
                                      registry::KEY_ALL_ACCESS, nullptr, &handle, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(registry::RegSetValueExA(handle, nullptr, 0, registry::REG_SZ,
                                     reinterpret_cast<const BYTE*>(value.c_str()),
                                     static_cast<DWORD>(value.size() + 1)),
            ERROR_SUCCESS);
  registry::RegCloseKey(handle);
}

// Registry path of the tally class, reused by the registration and unregistration tests.
const std::string kClassKey = "CLSID\\" + FormatGuid(tally::kClsidTally);

class RuntimeTest : public ::testing::Test {
 protected:
  // Each test registers the module into its own registry and gets back the path that the
  // registration wrote; the runtime must then initialize with S_OK.
  void SetUp() override {
    m_modulePath = testing_env::RegisterModule(COM_TEST_TALLY_PATH);
    ASSERT_FALSE(m_modulePath.empty());
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
  }
  // Lets the runtime drop modules with no objects left before it is shut down.
  void TearDown() override {
    CoFreeUnusedLibraries();
    CoUninitialize();
  }

  std::string m_modulePath;
};

TEST_F(RuntimeTest, RegistrationWritesTheClassAndLibraryKeys) {
  EXPECT_EQ(ClassesRootValue(kClassKey), "Tally test class");
  EXPECT_EQ(ClassesRootValue(kClassKey + "\\InprocServer32"), m_modulePath);
  EXPECT_EQ(ClassesRootValue(kClassKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(ClassesRootValue(kClassKey + "\\ProgID"), tally::kProgId);
  EXPECT_EQ(ClassesRootValue(kClassKey + "\\TypeLib"), FormatGuid(tally::kLibid));
  EXPECT_EQ(ClassesRootValue(kClassKey + "\\Version"), "1.0");
  EXPECT_EQ(ClassesRootValue(kClassKey + "\\Control"), "");
  // The module declares this value as "$MODULE,1", and registration writes the module's path in
  // place of $MODULE.
  EXPECT_EQ(ClassesRootValue(kClassKey + "\\ToolboxBitmap32"), m_modulePath + ",1");
  EXPECT_EQ(ClassesRootValue(std::string(tally::kProgId) + "\\Clsid"),
            FormatGuid(tally::kClsidTally));
  const std::string pageKey = "CLSID\\" + FormatGuid(tally::kClsidTallyPage);
  EXPECT_EQ(ClassesRootValue(pageKey), "Tally property page");
  // The page class is declared without a type library, so no TypeLib key is written for it; "<no
  // key>" is what ClassesRootValue gives for an absent key.
  EXPECT_EQ(ClassesRootValue(pageKey + "\\TypeLib"), "<no key>");

  const std::string libKey = "TypeLib\\" + FormatGuid(tally::kLibid) + "\\1.0";
  EXPECT_EQ(ClassesRootValue(libKey), "Tally test library");
  EXPECT_EQ(ClassesRootValue(libKey + "\\0\\linux"), m_modulePath);
  const std::string interfaceKey = "Interface\\" + FormatGuid(tally::kIidTallyEvents);
  EXPECT_EQ(ClassesRootValue(interfaceKey), "ITallyEvents");
  EXPECT_EQ(ClassesRootValue(interfaceKey + "\\TypeLib"), FormatGuid(tally::kLibid));
  EXPECT_EQ(ClassesRootValue(interfaceKey + "\\TypeLib", "Version"), "1.0");
}

TEST_F(RuntimeTest, CreatesCallsRaisesAndUnloadsOnceTheLastObjectIsGone) {
  Ptr<IDispatch> tally;
  ASSERT_EQ(CoCreateInstance(tally::kClsidTally, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                             tally.PutVoid()),
            S_OK)
      << GetLastErrorText();
  // Creating the first object loads the module into this process.
  EXPECT_TRUE(IsLoaded(m_modulePath.c_str()));

  Variant result;
  // The total starts at 0, so adding 7 returns 7.
  ASSERT_EQ(InvokeById(tally.Get(), tally::kAdd, DISPATCH_METHOD, {Variant(LONG{7})}, result.Put()),
            S_OK);
  EXPECT_EQ(result.Get().lVal, 7);
  // Scale multiplies the total 7 by 3; 21 fits 16 bits and comes back as a SHORT in iVal.
  ASSERT_EQ(
      InvokeById(tally.Get(), tally::kScale, DISPATCH_METHOD, {Variant(SHORT{3})}, result.Put()),
      S_OK);
  EXPECT_EQ(result.Get().iVal, 21);
  // The label goes in as text converted to a BSTR and comes back unchanged through the property
  // get.
  ASSERT_EQ(InvokeById(tally.Get(), tally::kLabel, DISPATCH_PROPERTYPUT,
                       {Variant(std::string_view("Uhr"))}),
            S_OK);
  ASSERT_EQ(InvokeById(tally.Get(), tally::kLabel, DISPATCH_PROPERTYGET, {}, result.Put()), S_OK);
  EXPECT_EQ(Utf8FromBstr(result.Get().bstrVal), "Uhr");
  // A new tally starts enabled.
  ASSERT_EQ(InvokeById(tally.Get(), tally::kEnabled, DISPATCH_PROPERTYGET, {}, result.Put()), S_OK);
  EXPECT_EQ(result.Get().boolVal, VARIANT_TRUE);
  ASSERT_EQ(
      InvokeById(tally.Get(), tally::kEcho, DISPATCH_METHOD, {Variant(tally.Get())}, result.Put()),
      S_OK);
  EXPECT_EQ(result.Type(), VT_UNKNOWN);
  // Putting result again drops the echoed object it holds; otherwise that reference would keep the
  // tally, and so the module, alive past the Reset below.
  result.Put();
  SHORT value = 4;
  // The SHORT is passed by reference, so Twice writes 8 back into value.
  ASSERT_EQ(InvokeById(tally.Get(), tally::kTwice, DISPATCH_METHOD, {Variant(&value)}), S_OK);
  EXPECT_EQ(value, 8);

  auto sink = tally::TallySink::Create();
  // A cookie of 0 means that the sink could not be connected.
  const DWORD cookie = tally::Connect(tally.Get(), static_cast<IDispatch*>(sink.Get()));
  ASSERT_NE(cookie, 0u);
  ASSERT_EQ(
      InvokeById(tally.Get(), tally::kRaise, DISPATCH_METHOD, {Variant(SHORT{117})}, result.Put()),
      S_OK);
  // The sink records every key it is raised with, here the single key 117.
  EXPECT_EQ(sink->Keys(), std::vector<SHORT>{117});
  ASSERT_EQ(tally::Disconnect(tally.Get(), cookie), S_OK);

  // While an object lives the module stays; after the last one it goes.
  CoFreeUnusedLibraries();
  EXPECT_TRUE(IsLoaded(m_modulePath.c_str()));
  // Releases the last object, which leaves the module free to be unloaded.
  tally.Reset();
  CoFreeUnusedLibraries();
  EXPECT_FALSE(IsLoaded(m_modulePath.c_str()));

  // A later creation loads it again.
  ASSERT_EQ(CoCreateInstance(tally::kClsidTally, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                             tally.PutVoid()),
            S_OK);
  LONG total = -1;
  ASSERT_EQ(tally.As<tally::ITally>()->get_Total(&total), S_OK);
  EXPECT_EQ(total, 0) << "a fresh object of a freshly loaded module";
}

TEST_F(RuntimeTest, ALockedServerStaysLoaded) {
  Ptr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(tally::kClsidTally, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             factory.PutVoid()),
            S_OK);
  // The lock keeps the module loaded after the factory and every object are gone.
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  Ptr<IUnknown> aggregated;
  Ptr<IUnknown> outer = factory.As<IUnknown>();
  // Passing an outer object asks for aggregation, which the tally class refuses.
  EXPECT_EQ(factory->CreateInstance(outer.Get(), IID_IUnknown, aggregated.PutVoid()),
            CLASS_E_NOAGGREGATION);
  outer.Reset();
  factory.Reset();
  CoFreeUnusedLibraries();
  EXPECT_TRUE(IsLoaded(m_modulePath.c_str()));

  ASSERT_EQ(CoGetClassObject(tally::kClsidTally, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             factory.PutVoid()),
            S_OK);
  // Removing the lock through a fresh class object is what lets the next CoFreeUnusedLibraries
  // unload the module.
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  factory.Reset();
  CoFreeUnusedLibraries();
  EXPECT_FALSE(IsLoaded(m_modulePath.c_str()));
}

TEST_F(RuntimeTest, CreationErrorsGiveTheirCodes) {
  const CLSID unknown = MakeGuid("{00000000-1111-2222-3333-444444444444}");
  // A text file that cannot be loaded as a shared library.
  const std::string bogusFile = (testing_env::Root() / "not-a-module.so").string();
  std::ofstream(bogusFile) << "this is text";
  // Lies in a directory that does not exist, so the file is missing.
  const std::string missingFile = (testing_env::Root() / "gone" / "libgone.so").string();
  const CLSID missingClass = MakeGuid("{00000000-0000-0000-0000-0000000000A1}");
  const CLSID bogusClass = MakeGuid("{00000000-0000-0000-0000-0000000000A2}");
  const CLSID noExportsClass = MakeGuid("{00000000-0000-0000-0000-0000000000A3}");
  // Registers three class ids by hand, each pointing at one of the broken module paths above.
  WriteValue("CLSID\\" + FormatGuid(missingClass) + "\\InprocServer32", missingFile);
  WriteValue("CLSID\\" + FormatGuid(bogusClass) + "\\InprocServer32", bogusFile);
  WriteValue("CLSID\\" + FormatGuid(noExportsClass) + "\\InprocServer32", COM_TEST_NOEXPORTS_PATH);

  const struct {
    const char* name;
    CLSID clsid;
    HRESULT hr;
    std::string textHas;
  } cases[] = {
      {"unregistered class", unknown, REGDB_E_CLASSNOTREG, FormatGuid(unknown)},
      {"module file missing", missingClass, MakeResult(0x8007007E), missingFile},
      {"file is no module", bogusClass, MakeResult(0x800700C1), bogusFile},
      {"module lacks the exports", noExportsClass, MakeResult(0x8007007F), COM_TEST_NOEXPORTS_PATH},
      {"class registered but not served", tally::kClsidTallyPage, CLASS_E_CLASSNOTAVAILABLE,
       m_modulePath},
      {"class object whose making throws", tally::kClsidTallyBroken, E_UNEXPECTED,
       "CreateInstance: tally: this class fails on purpose"},
  };
  // Every failure must leave the output empty and put a message containing the expected text (a
  // class id, a path or the thrown message) into the last error text.
  for (const auto& c : cases) {
    Ptr<IUnknown> object;
    EXPECT_EQ(
        CoCreateInstance(c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.PutVoid()),
        c.hr)
        << c.name;
    EXPECT_FALSE(object) << c.name;
    EXPECT_NE(GetLastErrorText().find(c.textHas), std::string::npos)
        << c.name << ": " << GetLastErrorText();
  }

  Ptr<IUnknown> object;
  // The tally serves its event interface only through its connection point, so asking the object
  // for it fails.
  EXPECT_EQ(CoCreateInstance(tally::kClsidTally, nullptr, CLSCTX_INPROC_SERVER,
                             tally::kIidTallyEvents, object.PutVoid()),
            E_NOINTERFACE);
  Ptr<IUnknown> outer = MemoryStream::Create().As<IUnknown>();
  EXPECT_EQ(CoCreateInstance(tally::kClsidTally, outer.Get(), CLSCTX_INPROC_SERVER, IID_IUnknown,
                             object.PutVoid()),
            CLASS_E_NOAGGREGATION);

  // Ends the initialization from SetUp, so the next creation is refused as uninitialized.
  CoUninitialize();
  EXPECT_EQ(CoCreateInstance(tally::kClsidTally, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             object.PutVoid()),
            CO_E_NOTINITIALIZED);
  // Initializes again so that TearDown's CoUninitialize stays balanced; the second CoInitialize
  // reports S_FALSE, and the CoUninitialize after it balances that call.
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  CoUninitialize();
}

TEST_F(RuntimeTest, ProgramIdentifiersAndTheTypeLibraryAreFoundAgain) {
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(tally::kProgId, &clsid), S_OK);
  EXPECT_EQ(clsid, tally::kClsidTally);
  // The program id is also accepted as UTF-16 text.
  ASSERT_EQ(CLSIDFromProgID(u"VarnexTest.Tally", &clsid), S_OK);
  EXPECT_EQ(CLSIDFromProgID("VarnexTest.Nothing", &clsid), CO_E_CLASSSTRING);
  // A failed lookup leaves the class id zeroed.
  EXPECT_EQ(clsid, GUID_NULL);

  Ptr<ITypeLib> lib;
  ASSERT_EQ(LoadRegTypeLib(tally::kLibid, 1, 0, LOCALE_SYSTEM_DEFAULT, lib.Put()), S_OK)
      << GetLastErrorText();
  Bstr name;
  Bstr help;
  // Index -1 asks for the documentation of the library itself rather than of one of its types.
  ASSERT_EQ(lib->GetDocumentation(-1, name.Put(), help.Put(), nullptr, nullptr), S_OK);
  EXPECT_EQ(name.Utf8(), "VarnexTallyLib");
  EXPECT_EQ(help.Utf8(), "Tally test library");
  const TypeLibDesc* desc = nullptr;
  ASSERT_EQ(lib->GetLibraryDesc(&desc), S_OK);
  ASSERT_EQ(desc->coclasses.size(), 1u);
  EXPECT_EQ(desc->coclasses[0].flags, kCoclassCreatable | kCoclassControl);
  // The second interface of the coclass is the event interface, declared as the default source.
  EXPECT_EQ(desc->coclasses[0].interfaces[1].flags, kImplDefault | kImplSource);
  ASSERT_EQ(desc->enums.size(), 1u);
  // Item 1 of the TallyMode enum is the one with value 1.
  EXPECT_EQ(desc->enums[0].items[1].name, "tmSum");
  Ptr<ITypeInfo> events;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(tally::kIidTallyEvents, events.Put()), S_OK);
  // The member id kOnKeyPress is 11, not its position in the event interface.
  ASSERT_EQ(events->GetDocumentation(tally::kOnKeyPress, name.Put(), help.Put(), nullptr, nullptr),
            S_OK);
  EXPECT_EQ(name.Utf8(), "OnKeyPress");

  // The library keeps its module loaded while it is held.
  CoFreeUnusedLibraries();
  EXPECT_TRUE(IsLoaded(m_modulePath.c_str()));
  events.Reset();
  lib.Reset();
  CoFreeUnusedLibraries();
  EXPECT_FALSE(IsLoaded(m_modulePath.c_str()));

  // Only version 1.0 is registered, so asking for 2.0 fails.
  EXPECT_EQ(LoadRegTypeLib(tally::kLibid, 2, 0, LOCALE_SYSTEM_DEFAULT, lib.Put()),
            TYPE_E_LIBNOTREGISTERED);
}

TEST_F(RuntimeTest, UnregisteringRemovesEveryKey) {
  // Unregisters the module with the registration program; its output has to mention the entry
  // point it called.
  const auto run = RunProgram({VARNEX_REGSVR_PATH, "-u", COM_TEST_TALLY_PATH});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("DllUnregisterServer"), std::string::npos);
  EXPECT_EQ(ClassesRootValue(kClassKey), "<no key>");
  EXPECT_EQ(ClassesRootValue("CLSID\\" + FormatGuid(tally::kClsidTallyPage)), "<no key>");
  EXPECT_EQ(ClassesRootValue(tally::kProgId), "<no key>");
  EXPECT_EQ(ClassesRootValue("TypeLib\\" + FormatGuid(tally::kLibid) + "\\1.0"), "<no key>");
  // Unregistration removes the interface key of ITally too.
  EXPECT_EQ(ClassesRootValue("Interface\\" + FormatGuid(tally::kIidTally)), "<no key>");

  Ptr<IUnknown> object;
  EXPECT_EQ(CoCreateInstance(tally::kClsidTally, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             object.PutVoid()),
            REGDB_E_CLASSNOTREG);
  Ptr<ITypeLib> lib;
  EXPECT_EQ(LoadRegTypeLib(tally::kLibid, 1, 0, 0, lib.Put()), TYPE_E_LIBNOTREGISTERED);
  // Unregistering what is gone already is no failure.
  EXPECT_EQ(RunProgram({VARNEX_REGSVR_PATH, "-u", "-s", COM_TEST_TALLY_PATH}).status, 0);
}

}  // namespace
}  // namespace com
