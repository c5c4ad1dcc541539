/*
 * Checks a type library description for faults that would make it unusable, and returns the first
 * one found as text, or an empty string when there is none. Validate checks the library's name,
 * then each interface through ValidateInterface, then the enumeration names, then each class's
 * interface list, and the first failing check ends the walk.
 */
#include "platform/com/TypeDescription.h"

#include <algorithm>
#include <set>
#include <utility>

namespace com {
namespace {

// VT_BYREF is cleared first, so a by-reference parameter passes whenever its base type would:
// VT_BYREF|VT_I4 is accepted, while VT_EMPTY is not.
bool IsParamType(VARTYPE vt) {
  switch (vt & ~VT_BYREF) {
    case VT_I2:
    case VT_I4:
    case VT_BOOL:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
      return true;
    default:
      return false;
  }
}

std::string ValidateInterface(const InterfaceDesc& desc) {
  if (desc.name.empty()) return "an interface without a name (" + FormatGuid(desc.iid) + ")";
  const std::string where = "interface " + desc.name + ": ";
  std::set<std::pair<DISPID, MemberKind>> seen;
  for (const MemberDesc& member : desc.members) {
    if (member.name.empty()) return where + "a member without a name";
    // Keying on the pair of id and kind lets a property get and put share one id, but two getters
    // with id 3 are refused.
    if (!seen.insert({member.id, member.kind}).second) {
      return where + "two members of one kind with dispatch id " + std::to_string(member.id);
    }
    for (const MemberDesc& other : desc.members) {
      // Every member with the same id must have exactly the same name: a getter "Count" and a
      // putter "Count" at id 3 pass, but a method "Add" at id 3 fails here.
      if (other.id == member.id && other.name != member.name) {
        return where + "dispatch id " + std::to_string(member.id) + " named both '" + member.name +
               "' and '" + other.name + "'";
      }
    }
    for (const ParamDesc& param : member.params) {
      if (!IsParamType(param.type)) {
        return where + "member '" + member.name + "' has a parameter of unsupported type";
      }
    }
  }
  return {};
}

}  // namespace

std::string TypeLibDesc::Validate() const {
  if (name.empty()) return "a type library without a name (" + FormatGuid(libid) + ")";
  for (const InterfaceDesc* desc : interfaces) {
    if (desc == nullptr) return "type library " + name + ": a missing interface";
    std::string fault = ValidateInterface(*desc);
    if (!fault.empty()) return fault;
  }
  for (const EnumDesc& e : enums) {
    if (e.name.empty()) return "type library " + name + ": an enumeration without a name";
  }
  for (const CoclassDesc& coclass : coclasses) {
    if (coclass.name.empty()) return "type library " + name + ": a class without a name";
    for (const CoclassInterface& entry : coclass.interfaces) {
      // Membership is checked by pointer, not by IID, so the class must point at the very
      // description the library holds.
      if (entry.desc == nullptr ||
          std::find(interfaces.begin(), interfaces.end(), entry.desc) == interfaces.end()) {
        return "class " + coclass.name + ": implements an interface the library does not hold";
      }
    }
  }
  return {};
}

}  // namespace com
