#pragma once
// Declaring an automation interface once. A control lists its members in a
// table, each bound to the C++ function that carries it out; Invoke,
// GetIDsOfNames and the type information are all derived from that table:
//
//   class Counter final : public com::Object<Counter, com::DispatchImpl<Counter>> {
//    public:
//     static const com::InterfaceDesc& Interface() {
//       static const com::InterfaceDesc desc{
//           kIidCounter, "ICounter", "Counts things", com::InterfaceKind::kDual,
//           com::kInterfaceDual | com::kInterfaceOleAutomation | com::kInterfaceDispatchable,
//           com::Members(
//               com::Method<&Counter::Add>(1, "Add", {"amount"}, {.help = "Adds"}),
//               com::Property<&Counter::get_Total, &Counter::put_Total>(2, "Total"),
//               com::Method<&Counter::Reset>(3, "Reset", {.flags = com::kMemberHidden}))};
//       return desc;
//     }
//     HRESULT Add(LONG amount, LONG* total);   // one name per parameter, then the result
//     HRESULT get_Total(LONG* total);          // a get's last parameter is its result
//     HRESULT put_Total(LONG total);           // a put's last parameter is the new value
//     HRESULT Reset();
//   };
//
// Parameter and result types come from the C++ signature: SHORT (VT_I2),
// LONG (VT_I4), VARIANT_BOOL, BSTR, IDispatch*, IUnknown*, and a pointer to
// any of them for a by-reference parameter (VT_BYREF). A method whose
// function has one parameter more than the names it is given returns its
// value through that last pointer. A member fails by returning a failed
// code, best with com::Fail(code, "why"); Invoke then answers
// DISP_E_EXCEPTION with that code and text. A C++ exception that escapes a
// member becomes E_UNEXPECTED with its text.

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"
#include "platform/com/TypeDescription.h"

namespace com {

// Base of every class whose members a dispatch table names.
class DispatchTarget {
 protected:
  DispatchTarget() = default;
  ~DispatchTarget() = default;
};

// Records `description` as the text of the failure `hr` that the member
// being invoked is about to return, and gives back `hr`.
HRESULT Fail(HRESULT hr, std::string description);

struct MemberOptions {
  unsigned flags = kMemberNone;
  std::string help{};
};

namespace detail {

// How a parameter of C++ type T travels in a VARIANT.
template <class T>
struct ArgTraits;

// Type names a type in every use; a type cannot be put in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define VARNEX_COM_ARG(Type, Vt, field, refField)        \
  template <>                                            \
  struct ArgTraits<Type> {                               \
    static constexpr VARTYPE kType = Vt;                 \
    static Type From(VARIANT& v) { return v.field; }     \
  };                                                     \
  template <>                                            \
  struct ArgTraits<Type*> {                              \
    static constexpr VARTYPE kType = VT_BYREF | (Vt);    \
    static Type* From(VARIANT& v) { return v.refField; } \
  };                                                     \
  inline void StoreResult(VARIANT& v, Type value) {      \
    v.vt = Vt;                                           \
    v.field = value;                                     \
  }
// NOLINTEND(bugprone-macro-parentheses)

VARNEX_COM_ARG(SHORT, VT_I2, iVal, piVal)
VARNEX_COM_ARG(LONG, VT_I4, lVal, plVal)
VARNEX_COM_ARG(VARIANT_BOOL, VT_BOOL, boolVal, pboolVal)
VARNEX_COM_ARG(BSTR, VT_BSTR, bstrVal, pbstrVal)
VARNEX_COM_ARG(IDispatch*, VT_DISPATCH, pdispVal, ppdispVal)
VARNEX_COM_ARG(IUnknown*, VT_UNKNOWN, punkVal, ppunkVal)
#undef VARNEX_COM_ARG

// A result the caller did not take is given back here.
template <class T>
void DiscardResult(T) {}
inline void DiscardResult(BSTR text) {
  SysFreeString(text);
}
inline void DiscardResult(IDispatch* p) {
  if (p) p->Release();
}
inline void DiscardResult(IUnknown* p) {
  if (p) p->Release();
}

template <class F>
struct FnInfo;
template <class C, class... A>
struct FnInfo<HRESULT (C::*)(A...)> {
  using Class = C;
  using Args = std::tuple<A...>;
  static constexpr std::size_t kArity = sizeof...(A);
};
template <class C, class... A>
struct FnInfo<HRESULT (C::*)(A...) const> : FnInfo<HRESULT (C::*)(A...)> {};

template <auto Fn, bool kHasResult>
HRESULT Thunk(DispatchTarget* self, VARIANT* args, VARIANT* result) {
  using Info = FnInfo<decltype(Fn)>;
  using C = typename Info::Class;
  using Args = typename Info::Args;
  static_assert(std::is_base_of_v<DispatchTarget, C>,
                "a dispatch table's functions belong to a class derived from com::DispatchTarget");
  constexpr std::size_t kIn = Info::kArity - (kHasResult ? 1 : 0);
  auto* object = static_cast<C*>(self);
  return [&]<std::size_t... I>(std::index_sequence<I...>)->HRESULT {
    if constexpr (kHasResult) {
      using R = std::remove_pointer_t<std::tuple_element_t<kIn, Args>>;
      R value{};
      const HRESULT hr =
          (object->*Fn)(ArgTraits<std::tuple_element_t<I, Args>>::From(args[I])..., &value);
      if (SUCCEEDED(hr) && result != nullptr) {
        StoreResult(*result, value);
      } else {
        DiscardResult(value);
      }
      return hr;
    } else {
      return (object->*Fn)(ArgTraits<std::tuple_element_t<I, Args>>::From(args[I])...);
    }
  }
  (std::make_index_sequence<kIn>{});
}

// Builds the member: `kNamed` names for the first parameters; a put's value
// parameter after them is called "value".
template <auto Fn, std::size_t kNamed, bool kHasResult>
MemberDesc MakeMember(DISPID id, std::string name, MemberKind kind, const char* const* names,
                      MemberOptions options) {
  using Info = FnInfo<decltype(Fn)>;
  using Args = typename Info::Args;
  constexpr std::size_t kIn = Info::kArity - (kHasResult ? 1 : 0);
  MemberDesc member;
  member.id = id;
  member.name = std::move(name);
  member.kind = kind;
  member.flags = options.flags;
  member.help = std::move(options.help);
  member.invoke = &Thunk<Fn, kHasResult>;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (member.params.push_back(ParamDesc{I + 1 <= kNamed ? names[I] : "value",
                                       ArgTraits<std::tuple_element_t<I, Args>>::kType}),
     ...);
  }
  (std::make_index_sequence<kIn>{});
  if constexpr (kHasResult) {
    using R = std::remove_pointer_t<std::tuple_element_t<kIn, Args>>;
    member.result = ArgTraits<R>::kType;
  }
  return member;
}

}  // namespace detail

// A method with one name per parameter; one parameter more means a result.
template <auto Fn, std::size_t N>
MemberDesc Method(DISPID id, std::string name, const char* const (&names)[N],
                  MemberOptions options = {}) {
  constexpr std::size_t kArity = detail::FnInfo<decltype(Fn)>::kArity;
  static_assert(kArity == N || kArity == N + 1,
                "a method has one parameter per name, optionally followed by its result pointer");
  return detail::MakeMember<Fn, N, kArity == N + 1>(id, std::move(name), MemberKind::kMethod, names,
                                                    std::move(options));
}
template <auto Fn>
MemberDesc Method(DISPID id, std::string name, MemberOptions options = {}) {
  constexpr std::size_t kArity = detail::FnInfo<decltype(Fn)>::kArity;
  static_assert(kArity <= 1, "name the method's parameters");
  return detail::MakeMember<Fn, 0, kArity == 1>(id, std::move(name), MemberKind::kMethod, nullptr,
                                                std::move(options));
}

// A property get: named index parameters, then the result pointer.
template <auto Fn, std::size_t N>
MemberDesc PropGet(DISPID id, std::string name, const char* const (&names)[N],
                   MemberOptions options = {}) {
  static_assert(detail::FnInfo<decltype(Fn)>::kArity == N + 1,
                "a property get has one parameter per name, then its result pointer");
  return detail::MakeMember<Fn, N, true>(id, std::move(name), MemberKind::kPropertyGet, names,
                                         std::move(options));
}
template <auto Fn>
MemberDesc PropGet(DISPID id, std::string name, MemberOptions options = {}) {
  static_assert(detail::FnInfo<decltype(Fn)>::kArity == 1,
                "a property get without index takes only its result pointer");
  return detail::MakeMember<Fn, 0, true>(id, std::move(name), MemberKind::kPropertyGet, nullptr,
                                         std::move(options));
}

// A property put (or put by reference): named index parameters, then the
// new value.
template <auto Fn, std::size_t N>
MemberDesc PropPut(DISPID id, std::string name, const char* const (&names)[N],
                   MemberOptions options = {}) {
  static_assert(detail::FnInfo<decltype(Fn)>::kArity == N + 1,
                "a property put has one parameter per name, then the new value");
  return detail::MakeMember<Fn, N, false>(id, std::move(name), MemberKind::kPropertyPut, names,
                                          std::move(options));
}
template <auto Fn>
MemberDesc PropPut(DISPID id, std::string name, MemberOptions options = {}) {
  static_assert(detail::FnInfo<decltype(Fn)>::kArity == 1,
                "a property put without index takes only the new value");
  return detail::MakeMember<Fn, 0, false>(id, std::move(name), MemberKind::kPropertyPut, nullptr,
                                          std::move(options));
}
template <auto Fn>
MemberDesc PropPutRef(DISPID id, std::string name, MemberOptions options = {}) {
  MemberDesc member = PropPut<Fn>(id, std::move(name), std::move(options));
  member.kind = MemberKind::kPropertyPutRef;
  return member;
}

// A property read and written under one id and name, described once: its
// get and its put, in that order, with the same options. A table lists it
// among its members through Members.
struct PropertyMembers {
  MemberDesc get;
  MemberDesc put;
};
template <auto Get, auto Put>
PropertyMembers Property(DISPID id, const std::string& name, const MemberOptions& options = {}) {
  return {PropGet<Get>(id, name, options), PropPut<Put>(id, name, options)};
}

namespace detail {
inline void Append(std::vector<MemberDesc>& members, MemberDesc member) {
  members.push_back(std::move(member));
}
inline void Append(std::vector<MemberDesc>& members, PropertyMembers property) {
  members.push_back(std::move(property.get));
  members.push_back(std::move(property.put));
}
}  // namespace detail

// A table's members in their order: single members and properties.
template <class... Entries>
std::vector<MemberDesc> Members(Entries... entries) {
  std::vector<MemberDesc> members;
  (detail::Append(members, std::move(entries)), ...);
  return members;
}

// A member of an event interface: the source declares it, each sink
// implements it with its own table.
MemberDesc Event(DISPID id, std::string name, std::vector<ParamDesc> params = {},
                 MemberOptions options = {});

// The table-driven halves of IDispatch, for `desc` carried out on `self`.
// `owner` is kept alive by the type information handed out.
HRESULT DispatchInvoke(const InterfaceDesc& desc, DispatchTarget* self, DISPID id, REFIID iid,
                       WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                       UINT* argErr);
HRESULT DispatchGetIDsOfNames(const InterfaceDesc& desc, REFIID iid, LPOLESTR* names, UINT count,
                              DISPID* ids);
HRESULT DispatchGetTypeInfo(const InterfaceDesc& desc, IUnknown* owner, UINT index,
                            ITypeInfo** info);

// IDispatch (or the dual interface I derived from it) carried out by the
// table `Derived::Interface()`. It also answers that table's own interface
// identifier, so a dispatch-only interface needs no C++ class of its own.
template <class Derived, class I = IDispatch>
class DispatchImpl : public I, public DispatchTarget {
 public:
  using Primary = I;

  static bool Answers(REFIID iid) {
    return iid == Derived::Interface().iid || detail::AnswersChain<I>(iid);
  }

  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    return DispatchGetTypeInfo(Derived::Interface(), static_cast<I*>(this), index, info);
  }
  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    return DispatchGetIDsOfNames(Derived::Interface(), iid, names, count, ids);
  }
  HRESULT Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excepInfo, UINT* argErr) override {
    return DispatchInvoke(Derived::Interface(), static_cast<DispatchTarget*>(this), id, iid, flags,
                          params, result, excepInfo, argErr);
  }
};

}  // namespace com
