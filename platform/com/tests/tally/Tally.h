#pragma once
// Tally: the test class of the component layer's own test module. It
// counts, keeps a label and a flag, and raises OnKeyPress to its client, so
// that tests can reach every argument type, the event path and every
// failure path through a real in-process server.

#include "platform/com/Com.h"

namespace tally {

inline constexpr com::GUID kLibid = com::MakeGuid("{19DFEEA5-093F-4F02-B658-EAB6B08D6D31}");
inline constexpr com::IID kIidTally = com::MakeGuid("{9822CFAF-0B49-4541-ACB9-03F1BDE0CD2A}");
inline constexpr com::IID kIidTallyEvents = com::MakeGuid("{F55A6E4B-E64C-471F-909B-482CF0C9C2C8}");
inline constexpr com::CLSID kClsidTally = com::MakeGuid("{F44AEB37-884D-42D7-82DB-EAB8CEF518CF}");
// Registered, but its class object is not served by the module (as a
// property page of a control would be).
inline constexpr com::CLSID kClsidTallyPage =
    com::MakeGuid("{DFCDFC2C-9688-4C58-A9BE-A4760974152D}");
// A class whose objects cannot be made: making one throws, as a component
// that fails inside its own code might.
inline constexpr com::CLSID kClsidTallyBroken =
    com::MakeGuid("{3C0E5F6A-92B1-4D7E-8A55-0F1D2B3C4D5E}");
inline constexpr com::GUID kGuidTallyMode = com::MakeGuid("{627BD24C-5305-4712-9B45-1B888C220829}");
inline constexpr const char* kProgId = "VarnexTest.Tally";

// Dispatch ids of ITally.
enum TallyDispid : com::DISPID {
  kAdd = 1,
  kTotal = 2,
  kLabel = 3,
  kEnabled = 4,
  kScale = 5,
  kTwice = 6,
  kEcho = 7,
  kFailWith = 8,
  kRaise = 9,
  kThrow = 10,
  kIsNull = 11,
};
// Dispatch ids of the event interface.
inline constexpr com::DISPID kOnReset = 1;
inline constexpr com::DISPID kOnKeyPress = 11;

// The dual interface: callable through its table of operations as well as
// by dispatch id.
struct ITally : com::IDispatch {
  static constexpr com::IID kIid = kIidTally;
  using Base = com::IDispatch;

  virtual HRESULT Add(LONG amount, LONG* total) = 0;
  virtual HRESULT get_Total(LONG* total) = 0;
  virtual HRESULT put_Total(LONG total) = 0;
  virtual HRESULT get_Label(com::BSTR* label) = 0;
  virtual HRESULT put_Label(com::BSTR label) = 0;
  virtual HRESULT get_Enabled(com::VARIANT_BOOL* enabled) = 0;
  virtual HRESULT put_Enabled(com::VARIANT_BOOL enabled) = 0;
  virtual HRESULT Scale(SHORT factor, SHORT* scaled) = 0;
  virtual HRESULT Twice(SHORT* value) = 0;
  virtual HRESULT Echo(com::IDispatch* object, com::IUnknown** same) = 0;
  virtual HRESULT FailWith(LONG code) = 0;
  virtual HRESULT Raise(SHORT key, SHORT* keyAfter) = 0;
  virtual HRESULT Throw() = 0;
  virtual HRESULT IsNull(com::BSTR text, com::VARIANT_BOOL* isNull) = 0;
};

// The library as the module carries it.
const com::TypeLibDesc& Library();

// A new Tally, counted as an object of the module it is linked into.
com::Ptr<ITally> MakeTally();

// The state of the module linked into this program.
com::ServerModule& Module();

}  // namespace tally
