/*
 * Implements the tally test class and its server module. Tally exposes a dual dispatch interface
 * described by a member table and raises events through one connection point that it registers in
 * its constructor. Library() describes the type library, and g_module lists the three served
 * classes: one creatable, one with no creator, and one whose creator throws. Every Tally holds a
 * reference to the module, so the module stays loaded while any tally exists.
 */
#include "platform/com/tests/tally/Tally.h"

#include <atomic>
#include <stdexcept>
#include <string>

namespace tally {
namespace {

// Describes the event interface; the key of OnKeyPress is a by-reference SHORT, so a sink can
// change the key it is given.
const com::InterfaceDesc& EventsInterface() {
  static const com::InterfaceDesc desc{
      kIidTallyEvents,
      "ITallyEvents",
      "Events of the tally",
      com::InterfaceKind::kDispinterface,
      com::kInterfaceDispatchable,
      {
          com::Event(kOnReset, "OnReset"),
          com::Event(kOnKeyPress, "OnKeyPress", {{"Key", com::VT_BYREF | com::VT_I2}},
                     {.help = "A key was pressed"}),
      }};
  return desc;
}

HRESULT Create(com::REFIID iid, void** object);

class Tally final : public com::Object<Tally, com::DispatchImpl<Tally, ITally>,
                                       com::ConnectionPointContainerImpl> {
 public:
  // m_events is built before the constructor body runs, so it can already be added to the
  // container here.
  Tally() { AddConnectionPoint(m_events); }

  static const com::InterfaceDesc& Interface() {
    static const com::InterfaceDesc desc{
        kIidTally,
        "ITally",
        "Dispatch interface of the tally",
        com::InterfaceKind::kDual,
        com::kInterfaceDual | com::kInterfaceOleAutomation | com::kInterfaceDispatchable,
        com::Members(
            com::Method<&Tally::Add>(kAdd, "Add", {"amount"}, {.help = "Adds to the total"}),
            com::Property<&Tally::get_Total, &Tally::put_Total>(kTotal, "Total"),
            com::Property<&Tally::get_Label, &Tally::put_Label>(kLabel, "Label"),
            com::Property<&Tally::get_Enabled, &Tally::put_Enabled>(kEnabled, "Enabled",
                                                                    {.flags = com::kMemberHidden}),
            com::Method<&Tally::Scale>(kScale, "Scale", {"factor"}),
            com::Method<&Tally::Twice>(kTwice, "Twice", {"value"}),
            com::Method<&Tally::Echo>(kEcho, "Echo", {"object"}),
            com::Method<&Tally::FailWith>(kFailWith, "FailWith", {"code"}),
            com::Method<&Tally::Raise>(kRaise, "Raise", {"key"}),
            com::Method<&Tally::Throw>(kThrow, "Throw"),
            com::Method<&Tally::IsNull>(kIsNull, "IsNull", {"text"}))};
    return desc;
  }

  HRESULT Add(LONG amount, LONG* total) override {
    if (total == nullptr) return com::E_POINTER;
    *total = m_total.fetch_add(amount) + amount;
    return com::S_OK;
  }
  HRESULT get_Total(LONG* total) override {
    if (total == nullptr) return com::E_POINTER;
    *total = m_total.load();
    return com::S_OK;
  }
  HRESULT put_Total(LONG total) override {
    m_total = total;
    // Setting the total to zero raises OnReset to connected sinks.
    if (total == 0) m_events.Raise(kOnReset);
    return com::S_OK;
  }
  HRESULT get_Label(com::BSTR* label) override {
    if (label == nullptr) return com::E_POINTER;
    *label = com::BstrFromUtf8(m_label);
    return com::S_OK;
  }
  HRESULT put_Label(com::BSTR label) override {
    m_label = com::Utf8FromBstr(label);
    return com::S_OK;
  }
  HRESULT get_Enabled(com::VARIANT_BOOL* enabled) override {
    if (enabled == nullptr) return com::E_POINTER;
    *enabled = com::ToVariantBool(m_enabled);
    return com::S_OK;
  }
  HRESULT put_Enabled(com::VARIANT_BOOL enabled) override {
    // Any nonzero value counts as enabled.
    m_enabled = enabled != com::VARIANT_FALSE;
    return com::S_OK;
  }
  HRESULT Scale(SHORT factor, SHORT* scaled) override {
    // The product is checked in LONG before it is narrowed: 7 × 3 = 21 fits, while 20000 × 2 =
    // 40000 fails with DISP_E_OVERFLOW.
    const LONG value = m_total.load() * factor;
    if (value < -32768 || value > 32767) {
      return com::Fail(com::DISP_E_OVERFLOW,
                       "the scaled total " + std::to_string(value) + " does not fit 16 bits");
    }
    *scaled = static_cast<SHORT>(value);
    return com::S_OK;
  }
  HRESULT Twice(SHORT* value) override {
    if (value == nullptr) return com::E_POINTER;
    *value = static_cast<SHORT>(*value * 2);
    return com::S_OK;
  }
  HRESULT Echo(com::IDispatch* object, com::IUnknown** same) override {
    if (same == nullptr) return com::E_POINTER;
    *same = object;
    // The out pointer hands the caller a reference of its own, so it is added here.
    if (object != nullptr) object->AddRef();
    return com::S_OK;
  }
  HRESULT FailWith(LONG code) override {
    return com::Fail(code, "asked to fail with " + com::ResultText(code));
  }
  HRESULT Raise(SHORT key, SHORT* keyAfter) override {
    SHORT value = key;
    // The key is passed by address, so a sink can replace it, and the changed value is returned in
    // keyAfter; DISP_E_MEMBERNOTFOUND from the raise is reported as success.
    const HRESULT hr = m_events.Raise(kOnKeyPress, &value);
    *keyAfter = value;
    return hr == com::DISP_E_MEMBERNOTFOUND ? com::S_OK : hr;
  }
  HRESULT Throw() override { throw std::runtime_error("the tally ran over"); }
  HRESULT IsNull(com::BSTR text, com::VARIANT_BOOL* isNull) override {
    *isNull = com::ToVariantBool(text == nullptr);
    return com::S_OK;
  }

 private:
  // Counts this object against the module, which keeps the module loaded while the object lives.
  com::ModuleRef m_moduleRef{Module()};
  com::ConnectionPoint m_events{*this, kIidTallyEvents, 1};
  std::atomic<LONG> m_total{0};
  std::string m_label;
  bool m_enabled = true;
};

HRESULT Create(com::REFIID iid, void** object) {
  // The local pointer is released on return; on success the reference added by QueryInterface is
  // the one the caller keeps.
  com::Ptr<Tally> tally = Tally::Create();
  return tally->QueryInterface(iid, object);
}

}  // namespace

// Built once, on first use, and shared by registration, LoadRegTypeLib and the descriptions of the
// coclasses.
const com::TypeLibDesc& Library() {
  static const com::TypeLibDesc library{
      kLibid,
      "VarnexTallyLib",
      1,
      0,
      "Tally test library",
#ifdef TALLY_BAD_LIBRARY
      // A class that names an interface the library does not hold: the
      // module's registration must fail before it writes any class.
      {&Tally::Interface()},
#else
      {&Tally::Interface(), &EventsInterface()},
#endif
      {{kGuidTallyMode, "TallyMode", {{"tmCount", 0}, {"tmSum", 1}}}},
      {{kClsidTally,
        "Tally",
        "Tally test class",
        com::kCoclassCreatable | com::kCoclassControl,
        {{&Tally::Interface(), com::kImplDefault},
         {&EventsInterface(), com::kImplDefault | com::kImplSource}}}},
  };
  return library;
}

namespace {

// Creating an object of this class always throws; the runtime reports it as E_UNEXPECTED with the
// thrown message in the last error text.
HRESULT CreateBroken(com::REFIID, void**) {
  throw std::runtime_error("tally: this class fails on purpose");
}

}  // namespace

// Made when the module is loaded, so that the module announces its library
// at once (LoadRegTypeLib finds it that way).
com::ServerModule g_module(
    &Library(),
    {
        {.clsid = kClsidTally,
         .description = "Tally test class",
         .progId = kProgId,
         .create = &Create,
         .extra = {{"Control", "", ""}, {"ToolboxBitmap32", "", "$MODULE,1"}}},
        {.clsid = kClsidTallyPage, .description = "Tally property page", .withTypeLib = false},
        {.clsid = kClsidTallyBroken,
         .description = "Tally that fails",
         .create = &CreateBroken,
         .withTypeLib = false},
    });

com::ServerModule& Module() {
  return g_module;
}

com::Ptr<ITally> MakeTally() {
  com::Ptr<ITally> tally;
  // The result is ignored, so the pointer comes back empty if creation fails.
  Create(kIidTally, tally.PutVoid());
  return tally;
}

}  // namespace tally
