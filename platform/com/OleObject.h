#pragma once
// The verbs of an object placed in a container: the container asks the
// object which verbs it offers (IOleObject::EnumVerbs, the items of the
// container's menu for it) and has it carry one out (DoVerb). Positive
// numbers are the object's own verbs, 0 its primary verb; the negative
// numbers below are the standard verbs every container may ask for.

#include <string>
#include <vector>

#include "platform/Types.h"
#include "platform/com/Bstr.h"
#include "platform/com/Result.h"
#include "platform/com/Unknown.h"

namespace user {
struct MSG;
}

namespace com {

inline constexpr LONG OLEIVERB_PRIMARY = 0;
inline constexpr LONG OLEIVERB_SHOW = -1;
inline constexpr LONG OLEIVERB_OPEN = -2;
inline constexpr LONG OLEIVERB_HIDE = -3;
inline constexpr LONG OLEIVERB_UIACTIVATE = -4;
inline constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
inline constexpr LONG OLEIVERB_DISCARDUNDOSTATE = -6;
inline constexpr LONG OLEIVERB_PROPERTIES = -7;

// Attributes of a verb: whether the container lists it on its menu.
inline constexpr DWORD OLEVERBATTRIB_NEVERDIRTIES = 0x1;
inline constexpr DWORD OLEVERBATTRIB_ONCONTAINERMENU = 0x2;

// The object does not know the verb (a success code: the container may
// carry on).
inline constexpr HRESULT OLEOBJ_S_INVALIDVERB = MakeResult(0x00040180);
// The object has no verbs at all.
inline constexpr HRESULT OLEOBJ_E_NOVERBS = MakeResult(0x80040180);

// One verb: its number, its menu text (the "&" marks the mnemonic), the
// menu flags of its item and its attributes. The name handed out by an
// enumerator is allocated with CoTaskMemAlloc; the receiver frees it.
struct OLEVERB {
  LONG lVerb;
  LPOLESTR lpszVerbName;
  DWORD fuFlags;
  DWORD grfAttribs;
};

struct IEnumOLEVERB : IUnknown {
  static constexpr IID kIid = MakeGuid("{00000104-0000-0000-C000-000000000046}");
  using Base = IUnknown;

  // Up to `count` verbs from the current place; S_FALSE when fewer were left.
  virtual HRESULT Next(ULONG count, OLEVERB* verbs, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumOLEVERB** copy) = 0;
};

struct IOleObject : IUnknown {
  static constexpr IID kIid = MakeGuid("{00000112-0000-0000-C000-000000000046}");
  using Base = IUnknown;

  // Carries out `verb`. `parent` is the window the container shows the
  // object in and `position` the object's rectangle there; `msg` is the
  // input that asked for the verb and `site` the container's site, both
  // optional. OLEOBJ_S_INVALIDVERB for a verb the object does not know.
  virtual HRESULT DoVerb(LONG verb, const user::MSG* msg, IUnknown* site, LONG index, HWND parent,
                         const RECT* position) = 0;
  virtual HRESULT EnumVerbs(IEnumOLEVERB** verbs) = 0;
};

inline constexpr IID IID_IEnumOLEVERB = IEnumOLEVERB::kIid;
inline constexpr IID IID_IOleObject = IOleObject::kIid;

// A verb as an object describes it, its name in the system code page.
struct VerbEntry {
  LONG verb = 0;
  std::string name;
  DWORD menuFlags = 0;
  DWORD attributes = 0;
};

// An enumerator over `entries`, in their order.
HRESULT CreateVerbEnumerator(std::vector<VerbEntry> entries, IEnumOLEVERB** verbs);

// The verbs registered for `clsid` (HKEY_CLASSES_ROOT\CLSID\{…}\Verb, one
// subkey per verb number whose value reads "name,menu flags,attributes"),
// in the order of their numbers. OLEOBJ_E_NOVERBS when none is registered.
HRESULT OleRegEnumVerbs(REFCLSID clsid, IEnumOLEVERB** verbs);

}  // namespace com
