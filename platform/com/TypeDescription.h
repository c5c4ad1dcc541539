#pragma once
// A type library as plain data: the library, its interfaces with their
// members, enumerations and component classes. A module keeps its library
// in this form; dispatch, type information and registration all read it.

#include <string>
#include <vector>

#include "platform/com/Dispatch.h"

namespace com {

class DispatchTarget;

enum class MemberKind { kMethod, kPropertyGet, kPropertyPut, kPropertyPutRef };

// Member flags of the type library.
enum MemberFlags : unsigned {
  kMemberNone = 0,
  kMemberHidden = 1u << 0,
  kMemberReadOnly = 1u << 1,
};

struct ParamDesc {
  std::string name{};
  VARTYPE type = VT_EMPTY;
};

// Calls one member on `self` with `args` in call order (first argument
// first), each already of its parameter's type. `result` is null for members
// without a result and otherwise an empty VARIANT to fill.
using MemberThunk = HRESULT (*)(DispatchTarget* self, VARIANT* args, VARIANT* result);

struct MemberDesc {
  DISPID id = DISPID_UNKNOWN;
  std::string name{};
  MemberKind kind = MemberKind::kMethod;
  std::vector<ParamDesc> params{};  // for a property put, the value is the last
  VARTYPE result = VT_EMPTY;        // VT_EMPTY: no result
  unsigned flags = kMemberNone;
  std::string help{};
  MemberThunk invoke = nullptr;  // null for event members: the sink implements them
};

enum class InterfaceKind {
  kDual,           // a vtable interface derived from IDispatch, also callable by id
  kDispinterface,  // reachable only through Invoke (event interfaces)
};

// Interface flags of the type library.
enum InterfaceFlags : unsigned {
  kInterfaceNone = 0,
  kInterfaceDual = 1u << 0,
  kInterfaceOleAutomation = 1u << 1,
  kInterfaceDispatchable = 1u << 2,
  kInterfaceHidden = 1u << 3,
};

struct InterfaceDesc {
  IID iid{};
  std::string name{};
  std::string help{};
  InterfaceKind kind = InterfaceKind::kDispinterface;
  unsigned flags = kInterfaceDispatchable;
  std::vector<MemberDesc> members{};

  // The first member with `id` whose kind answers `invokeFlags`, or null.
  const MemberDesc* Find(DISPID id, WORD invokeFlags) const;
  // The dispatch id of `name`, matched without regard to ASCII letter case.
  const MemberDesc* FindByName(std::u16string_view name) const;
};

struct EnumItem {
  std::string name{};
  LONG value = 0;
};

struct EnumDesc {
  GUID guid{};
  std::string name{};
  std::vector<EnumItem> items{};
};

enum CoclassFlags : unsigned {
  kCoclassNone = 0,
  kCoclassCreatable = 1u << 0,
  kCoclassControl = 1u << 1,
};

enum ImplFlags : unsigned {
  kImplNone = 0,
  kImplDefault = 1u << 0,
  kImplSource = 1u << 1,
};

struct CoclassInterface {
  const InterfaceDesc* desc = nullptr;
  unsigned flags = kImplNone;
};

struct CoclassDesc {
  CLSID clsid{};
  std::string name{};
  std::string help{};
  unsigned flags = kCoclassCreatable;
  std::vector<CoclassInterface> interfaces{};
};

struct TypeLibDesc {
  GUID libid{};
  std::string name{};
  WORD major = 1;
  WORD minor = 0;
  std::string help{};
  std::vector<const InterfaceDesc*> interfaces{};
  std::vector<EnumDesc> enums{};
  std::vector<CoclassDesc> coclasses{};

  // The first fault that makes the library unusable ("interface IFoo: two
  // members 'Bar' with dispatch id 3"), or "" when it is sound.
  std::string Validate() const;
};

}  // namespace com
