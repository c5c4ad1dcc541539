/*
 * Implements the font object that OleCreateFontIndirect hands out, reached through its IFontDisp
 * dispatch interface. OleCreateFontIndirect validates the FONTDESC and builds a StdFont from a
 * copy of it: the name is converted to UTF-8 and the size is kept in currency units. The dispatch
 * table from Interface() routes each property id to a get/put pair. Every accessor takes the
 * object's mutex, so reads and writes from several threads do not interleave. Size is rounded to
 * whole points on the way out.
 */
#include "platform/gdi/StdFont.h"

#include <mutex>
#include <string>

namespace gdi {
namespace {

// Size is stored in these units, 1/10000 of a point, so 12.5 pt is held as 125000.
constexpr LONGLONG kCurrencyUnit = 10000;
constexpr SHORT kMaxWeight = 1000;
// Weights from semi-bold up read as bold.
constexpr SHORT kBoldFrom = 600;

class StdFont final : public com::Object<StdFont, com::DispatchImpl<StdFont>> {
 public:
  // The constructor checks nothing; OleCreateFontIndirect rejects a bad description before it gets
  // here.
  explicit StdFont(const FONTDESC& desc)
      : m_name(com::Utf8FromUtf16(desc.lpstrName)),
        m_size(desc.cySize.int64),
        m_weight(desc.sWeight),
        m_charset(desc.sCharset),
        m_italic(desc.fItalic != FALSE),
        m_underline(desc.fUnderline != FALSE),
        m_strikethrough(desc.fStrikethrough != FALSE) {}

  static const com::InterfaceDesc& Interface() {
    // The function-local static is built once, on first use. Members maps each dispatch id to the
    // accessor pair the container reaches through it.
    static const com::InterfaceDesc desc{
        IID_IFontDisp,
        "IFontDisp",
        "Font object",
        com::InterfaceKind::kDispinterface,
        com::kInterfaceDispatchable,
        com::Members(
            com::Property<&StdFont::get_Name, &StdFont::put_Name>(DISPID_FONT_NAME, "Name"),
            com::Property<&StdFont::get_Size, &StdFont::put_Size>(DISPID_FONT_SIZE, "Size"),
            com::Property<&StdFont::get_Bold, &StdFont::put_Bold>(DISPID_FONT_BOLD, "Bold"),
            com::Property<&StdFont::get_Italic, &StdFont::put_Italic>(DISPID_FONT_ITALIC, "Italic"),
            com::Property<&StdFont::get_Underline, &StdFont::put_Underline>(DISPID_FONT_UNDER,
                                                                            "Underline"),
            com::Property<&StdFont::get_Strikethrough, &StdFont::put_Strikethrough>(
                DISPID_FONT_STRIKE, "Strikethrough"),
            com::Property<&StdFont::get_Weight, &StdFont::put_Weight>(DISPID_FONT_WEIGHT, "Weight"),
            com::Property<&StdFont::get_Charset, &StdFont::put_Charset>(DISPID_FONT_CHARSET,
                                                                        "Charset"))};
    return desc;
  }

  HRESULT get_Name(com::BSTR* name) {
    if (name == nullptr) return com::E_POINTER;
    std::lock_guard lock(m_mutex);
    *name = com::BstrFromUtf8(m_name);
    return com::S_OK;
  }
  HRESULT put_Name(com::BSTR name) {
    if (name == nullptr) return com::Fail(com::E_INVALIDARG, "a font needs a face name");
    std::lock_guard lock(m_mutex);
    m_name = com::Utf8FromBstr(name);
    return com::S_OK;
  }
  HRESULT get_Size(LONG* points) {
    if (points == nullptr) return com::E_POINTER;
    std::lock_guard lock(m_mutex);
    *points = static_cast<LONG>((m_size + kCurrencyUnit / 2) / kCurrencyUnit);
    return com::S_OK;
  }
  HRESULT put_Size(LONG points) {
    if (points < 0) {
      return com::Fail(com::E_INVALIDARG, "font size " + std::to_string(points) + " is negative");
    }
    std::lock_guard lock(m_mutex);
    // Widening before the multiply keeps large sizes from overflowing 32 bits: 2000000000 points
    // becomes 20000000000000, which fits in LONGLONG.
    m_size = static_cast<LONGLONG>(points) * kCurrencyUnit;
    return com::S_OK;
  }
  HRESULT get_Bold(com::VARIANT_BOOL* bold) {
    if (bold == nullptr) return com::E_POINTER;
    std::lock_guard lock(m_mutex);
    *bold = com::ToVariantBool(m_weight >= kBoldFrom);
    return com::S_OK;
  }
  HRESULT put_Bold(com::VARIANT_BOOL bold) {
    std::lock_guard lock(m_mutex);
    // Writing Bold replaces the whole weight with 700 or 400. For example, a weight of 900 drops
    // to 700 after put_Bold(true).
    m_weight = bold != com::VARIANT_FALSE ? FW_BOLD : FW_NORMAL;
    return com::S_OK;
  }
  HRESULT get_Italic(com::VARIANT_BOOL* value) { return GetFlag(m_italic, value); }
  HRESULT put_Italic(com::VARIANT_BOOL value) { return PutFlag(m_italic, value); }
  HRESULT get_Underline(com::VARIANT_BOOL* value) { return GetFlag(m_underline, value); }
  HRESULT put_Underline(com::VARIANT_BOOL value) { return PutFlag(m_underline, value); }
  HRESULT get_Strikethrough(com::VARIANT_BOOL* value) { return GetFlag(m_strikethrough, value); }
  HRESULT put_Strikethrough(com::VARIANT_BOOL value) { return PutFlag(m_strikethrough, value); }
  HRESULT get_Weight(SHORT* weight) {
    if (weight == nullptr) return com::E_POINTER;
    std::lock_guard lock(m_mutex);
    *weight = m_weight;
    return com::S_OK;
  }
  HRESULT put_Weight(SHORT weight) {
    // This is the same 0..1000 range that OleCreateFontIndirect enforces, so the stored weight
    // always stays within it.
    if (weight < 0 || weight > kMaxWeight) {
      return com::Fail(com::E_INVALIDARG,
                       "font weight " + std::to_string(weight) + " is outside 0..1000");
    }
    std::lock_guard lock(m_mutex);
    m_weight = weight;
    return com::S_OK;
  }
  HRESULT get_Charset(SHORT* charset) {
    if (charset == nullptr) return com::E_POINTER;
    std::lock_guard lock(m_mutex);
    *charset = m_charset;
    return com::S_OK;
  }
  HRESULT put_Charset(SHORT charset) {
    std::lock_guard lock(m_mutex);
    m_charset = charset;
    return com::S_OK;
  }

 private:
  // The flag is taken by reference to the member, so the lock taken here covers the read as well.
  HRESULT GetFlag(const bool& flag, com::VARIANT_BOOL* value) {
    if (value == nullptr) return com::E_POINTER;
    std::lock_guard lock(m_mutex);
    *value = com::ToVariantBool(flag);
    return com::S_OK;
  }
  HRESULT PutFlag(bool& flag, com::VARIANT_BOOL value) {
    std::lock_guard lock(m_mutex);
    flag = value != com::VARIANT_FALSE;
    return com::S_OK;
  }

  std::mutex m_mutex;
  std::string m_name;
  LONGLONG m_size;
  SHORT m_weight;
  SHORT m_charset;
  bool m_italic;
  bool m_underline;
  bool m_strikethrough;
};

}  // namespace

HRESULT OleCreateFontIndirect(FONTDESC* desc, com::REFIID iid, void** object) {
  if (object == nullptr) return com::E_POINTER;
  *object = nullptr;
  // A cbSizeofstruct other than this FONTDESC's size is refused, as are a null name, a negative
  // size and a weight outside 0..1000.
  if (desc == nullptr || desc->cbSizeofstruct != sizeof(FONTDESC) || desc->lpstrName == nullptr ||
      desc->cySize.int64 < 0 || desc->sWeight < 0 || desc->sWeight > kMaxWeight) {
    return com::E_INVALIDARG;
  }
  com::Ptr<StdFont> font = StdFont::Create(*desc);
  // The caller receives the font only through the interface that QueryInterface returns for iid.
  return font->QueryInterface(iid, object);
}

}  // namespace gdi
