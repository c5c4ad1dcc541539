#pragma once
// Fonts and text, with the desktop platform's names and rules. Fonts are
// Liberation Sans (metric-compatible with Arial) realised with FreeType and
// drawn one bit per pixel, without smoothing, whatever the face name asked
// for. Like every drawing call, text is cut to the surface's bitmap.

#include "platform/Types.h"

namespace gdi {

// --- Fonts ---------------------------------------------------------------------

inline constexpr int LF_FACESIZE = 32;

// A font's description (GetObjectA of a font fills one).
struct LOGFONTA {
  LONG lfHeight;  // > 0: character cell height; < 0: em height; 0: the default
  LONG lfWidth;   // 0: the face's own aspect (the only one offered)
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;  // FW_*; 600 and above draw bold
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};

inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_SEMIBOLD = 600;
inline constexpr LONG FW_BOLD = 700;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_SWISS = 0x20;

// A font object from its description; null for a null pointer. Creating a
// font is cheap: the face is realised at its size when text is first
// measured or drawn with it, and realised sizes are shared. Escapement,
// orientation, width and strike-out are kept in the description but not
// drawn.
HFONT CreateFontIndirectA(const LOGFONTA* description);

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);

// The description of the stock SYSTEM_FONT, every fresh surface's font: the
// bold system font, cell height 16.
LOGFONTA SystemFontDescription();

// --- DrawText ----------------------------------------------------------------------

inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;

// Draws `text` (UTF-8; `count` bytes, or up to its NUL when `count` is
// negative) into `rect` with the surface's font, left-aligned from the top,
// one line of the font's cell height after another. With DT_WORDBREAK lines
// break between words where the next word would pass the rectangle's right
// edge; a word wider than the rectangle is not broken. Lines also break at
// CR LF (and a lone CR or LF). Unless DT_NOPREFIX, "&&" shows one '&' and a
// single '&' underlines the character after it. Drawing is cut to `rect`
// unless DT_NOCLIP. Text is drawn in the surface's text colour (SetTextColor);
// in OPAQUE mode (SetBkMode) each line's character cells are first filled
// with its background colour (SetBkColor).
// DT_CALCRECT draws nothing and only measures: `rect->right` becomes left plus
// the widest line, `rect->bottom` top plus the text's height; left and top
// stay. Returns the text's height in pixels; 0 on failure (invalid surface,
// null text or rectangle, a font that cannot be realised).
int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);

}  // namespace gdi
