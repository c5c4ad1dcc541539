// Fuzz target: the argument decoding of a table-driven Invoke. The input
// chooses the member, the invoke kind, named arguments and each argument's
// type code (plain, by reference, null references, unknown codes) and
// value; the call must answer with a result code, never crash or leak.
//
// Layout: [dispid] [kind] [count] [names] then per argument [type] and its
// value (4 bytes for numbers, a length byte and UTF-16 units for text).

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/com/Com.h"
#include "platform/com/tests/tally/Tally.h"

namespace {

// Reads the fuzz input front to back. Past its end every byte reads as 0, so a short input still
// yields a complete call with zeros for the rest.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  // Four bytes, most significant first: bytes 01 02 03 04 give 0x01020304.
  int32_t Number() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | Byte();
    return static_cast<int32_t>(value);
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

// Type codes the selector byte chooses from by remainder, including codes outside the named ones,
// so the decoder's rejection paths run too.
constexpr com::VARTYPE kTypes[] = {com::VT_EMPTY,
                                   com::VT_I2,
                                   com::VT_I4,
                                   com::VT_BSTR,
                                   com::VT_DISPATCH,
                                   com::VT_BOOL,
                                   com::VT_UNKNOWN,
                                   0x99,
                                   1,
                                   12};
constexpr size_t kMaxArgs = 6;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Static, so both objects persist across runs and each run's calls act on the same two tallies.
  static com::Ptr<tally::ITally> target = tally::MakeTally();
  static com::Ptr<tally::ITally> other = tally::MakeTally();
  Input in(data, size);

  // The byte's remainder by 16 shifted down by 3 gives ids from -3 to 12: byte 0 gives -3, and
  // byte 15 gives 12.
  const com::DISPID id = static_cast<com::DISPID>(in.Byte() % 16) - 3;
  const WORD kind = in.Byte() & 0x0F;
  // From 0 to kMaxArgs arguments, so the storage arrays below are never indexed past their end.
  const size_t count = in.Byte() % (kMaxArgs + 1);
  const uint8_t names = in.Byte();

  // Storage that by-reference arguments point into.
  SHORT shorts[kMaxArgs] = {};
  LONG longs[kMaxArgs] = {};
  com::VARIANT_BOOL bools[kMaxArgs] = {};
  com::BSTR texts[kMaxArgs] = {};
  com::IDispatch* objects[kMaxArgs] = {};
  com::IUnknown* unknowns[kMaxArgs] = {};

  std::vector<com::VARIANT> args(count);
  for (size_t i = 0; i < count; ++i) {
    com::VARIANT& v = args[i];
    com::VariantInit(&v);
    const uint8_t selector = in.Byte();
    const com::VARTYPE base = kTypes[selector % (sizeof kTypes / sizeof kTypes[0])];
    // Bit 4 makes the argument by-reference and bit 5 nulls that reference. The type index uses
    // the whole byte, so these bits also shift which type is picked.
    const bool byRef = (selector & 0x10) != 0;
    const bool nullRef = (selector & 0x20) != 0;
    const int32_t number = in.Number();
    shorts[i] = static_cast<SHORT>(number);
    longs[i] = number;
    // Every storage slot gets the number, whatever type is chosen, so any by-reference pointer
    // below points at an initialized value.
    bools[i] = static_cast<com::VARIANT_BOOL>(static_cast<SHORT>(number));
    if (base == com::VT_BSTR) {
      const uint8_t length = in.Byte();
      // A length of 0xFF leaves the text null, so null strings reach Invoke as well as empty ones.
      if (length != 0xFF) {
        std::u16string text;
        for (uint8_t k = 0; k < length; ++k)
          text += static_cast<char16_t>((in.Byte() << 8) | in.Byte());
        texts[i] = com::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
      }
    }
    // An odd number passes the second tally as the object argument, and an even one passes null.
    objects[i] = (number & 1) ? other.Get() : nullptr;
    unknowns[i] = objects[i];
    v.vt = byRef ? static_cast<com::VARTYPE>(base | com::VT_BYREF) : base;
    void* ref = nullptr;
    switch (base) {
      case com::VT_I2:
        v.iVal = shorts[i];
        ref = &shorts[i];
        break;
      case com::VT_I4:
        v.lVal = longs[i];
        ref = &longs[i];
        break;
      case com::VT_BOOL:
        v.boolVal = bools[i];
        ref = &bools[i];
        break;
      case com::VT_BSTR:
        v.bstrVal = texts[i];
        ref = &texts[i];
        break;
      case com::VT_DISPATCH:
        v.pdispVal = objects[i];
        ref = &objects[i];
        break;
      case com::VT_UNKNOWN:
        v.punkVal = unknowns[i];
        ref = &unknowns[i];
        break;
      default:
        v.lVal = number;
        ref = &longs[i];
        break;
    }
    // Only by-reference arguments replace the value with a pointer into the storage arrays, or
    // with null when bit 5 asked for it.
    if (byRef) v.byref = nullRef ? nullptr : ref;
  }

  // The first named id is the property-put marker and the second is 0. namedCount takes 0 to 2 of
  // them but never more than there are arguments.
  com::DISPID named[2] = {com::DISPID_PROPERTYPUT, 0};
  const UINT namedCount = static_cast<UINT>(std::min<size_t>(names % 3, count));
  // DISPPARAMS holds arguments last first, so the decoded call order is reversed.
  std::vector<com::VARIANT> reversed(args.rbegin(), args.rend());
  com::DISPPARAMS params{reversed.data(), named, static_cast<UINT>(count), namedCount};
  com::VARIANT result;
  com::VariantInit(&result);
  com::EXCEPINFO info{};
  UINT argErr = 0;
  // Bit 2 of the names byte drops the result pointer, so calls without a place for the result are
  // tried too.
  target->Invoke(id, com::IID_NULL, 0, kind, &params, (names & 4) ? nullptr : &result, &info,
                 &argErr);
  com::VariantClear(&result);
  com::ClearExcepInfo(&info);
  // The argument VARIANTs are never cleared, so this loop is the only place in this function that
  // frees the decoded strings, null ones included.
  for (com::BSTR text : texts) com::SysFreeString(text);
  return 0;
}
