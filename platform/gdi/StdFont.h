#pragma once
// Font objects: the component object behind a control's Font property, a
// description of a font (face name, size, weight, style, character set) that
// containers read and write through its dispatch interface (IFontDisp). It
// draws nothing; a control that paints makes its drawing font from it.
//
// IFontDisp members: Name (0, text), Size (2), Bold (3), Italic (4),
// Underline (5), Strikethrough (6), Weight (7, 16-bit), Charset (8, 16-bit).
// Automation values on this platform carry no currency type, so Size travels
// as whole points (a signed 32-bit number, rounded); FONTDESC keeps the exact
// size.

#include "platform/Types.h"
#include "platform/com/Com.h"
#include "platform/gdi/Text.h"  // FW_NORMAL, FW_BOLD

namespace gdi {

// A currency value: units of 1/10000.
struct CY {
  LONGLONG int64;
};

struct FONTDESC {
  UINT cbSizeofstruct;  // sizeof(FONTDESC)
  com::LPOLESTR lpstrName;
  CY cySize;  // points
  SHORT sWeight;
  SHORT sCharset;
  BOOL fItalic;
  BOOL fUnderline;
  BOOL fStrikethrough;
};

inline constexpr com::IID IID_IFontDisp = com::MakeGuid("{BEF6E003-A874-101A-8BBA-00AA00300CAB}");
using IFontDisp = com::IDispatch;

// Dispatch ids of IFontDisp.
enum FontDispid : com::DISPID {
  DISPID_FONT_NAME = 0,
  DISPID_FONT_SIZE = 2,
  DISPID_FONT_BOLD = 3,
  DISPID_FONT_ITALIC = 4,
  DISPID_FONT_UNDER = 5,
  DISPID_FONT_STRIKE = 6,
  DISPID_FONT_WEIGHT = 7,
  DISPID_FONT_CHARSET = 8,
};

// A new font object answering `iid`. E_INVALIDARG for a wrong size, a null
// name, a negative size or a weight outside 0..1000.
HRESULT OleCreateFontIndirect(FONTDESC* desc, com::REFIID iid, void** object);

}  // namespace gdi
