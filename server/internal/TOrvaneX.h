#pragma once
// TOrvaneX: the control's form. It holds the form's settings and standard
// properties, the image LcdContent that mirrors the last picture received,
// and its share of the process's device component; it shows pictures
// (SetBitmap), switches the display off, and turns remote-control codes,
// typed characters and its window's events into the control's events.
//
// The form lives on the thread that creates it (its window, creation,
// destruction). SetBitmap and SwitchOff may come from another thread of the
// same client; the device component serialises them. Remote-control codes
// arrive on the component's reading thread and are raised there.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/Types.h"
#include "platform/com/Com.h"
#include "platform/gdi/Bitmap.h"
#include "server/internal/OrvaneXIds.h"
#include "server/internal/PixtorShare.h"

namespace orvane {

// How the form reaches its client: the control raises the events to the one
// connected sink, or drops them when none is connected.
class FormEvents {
 public:
  virtual void RaiseEvent(com::DISPID id) = 0;
  // OnKeyPress; the client may change *key.
  virtual void RaiseKeyPress(SHORT* key) = 0;
  // What the form shows changed (a new picture); called on the thread that
  // sent it.
  virtual void ViewChanged() {}

 protected:
  ~FormEvents() = default;
};

// The form's standard properties: stored and read back, with no effect on
// the device. The start values are the form resource's and the framework's.
struct FormProperties {
  bool visible = false;  // hidden at first, on its parking window
  bool autoScroll = false;
  bool autoSize = false;
  LONG axBorderStyle = afbNone;
  std::string caption = "OrvaneX";
  LONG color = static_cast<LONG>(0x8000000F);  // the system's button-face colour
  bool keyPreview = false;
  LONG pixelsPerInch = 96;
  LONG printScale = poProportional;
  bool scaled = true;
  bool dropTarget = false;
  std::string helpFile;
  bool doubleBuffered = false;
  bool enabled = true;
  SHORT cursor = 0;  // the default cursor
  LONG helpType = htContext;
  std::string helpKeyword;
};

class TOrvaneX {
 public:
  static constexpr int kDesignWidth = 138;
  static constexpr int kDesignHeight = 102;
  static constexpr int kLcdWidth = 128;
  static constexpr int kLcdHeight = 64;

  // Creation: loads the form's settings, makes its window hidden on a
  // parking window, then runs ActiveFormCreate. `config` makes the device
  // component when this is the process's first form; the creation fails
  // when that component cannot be made.
  static Expected<std::unique_ptr<TOrvaneX>> Create(
      FormEvents& events, const ControllerConfigSource& config = hid::DefaultControllerConfig);
  // Destruction: raises OnDestroy (when the events are bound), then runs
  // ActiveFormDestroy and destroys the window.
  ~TOrvaneX();
  TOrvaneX(const TOrvaneX&) = delete;
  TOrvaneX& operator=(const TOrvaneX&) = delete;

  // Binds the form's events to the control's events; until then the form's
  // own events raise nothing. The creation event has passed already.
  void BindEvents() { m_eventsBound = true; }

  // Showing and sending a picture: E_UNEXPECTED (or the picture's own code)
  // with `*error` set when the picture cannot be read; LcdContent and the
  // display are then unchanged.
  HRESULT SetBitmap(com::IDispatch* picture, std::string* error);
  // Switches the display's IIC and LCD modes off.
  void SwitchOff();

  // A copy of the picture LcdContent shows, none before the first.
  std::optional<gdi::Bitmap> LcdContent() const;
  // Draws the form as a container shows it: the form's face over `bounds`
  // and LcdContent's picture at 1:1 from their top-left corner, clipped to
  // its 128 × 64 and to the bounds. Any thread.
  void Draw(HDC dc, const RECT& bounds) const;

  FormProperties& Properties() { return m_properties; }
  const FormProperties& Properties() const { return m_properties; }
  // Applies the properties that the window shows (visibility, caption,
  // enabled state) after one of them changed.
  void ApplyToWindow();
  // Active: whether the form is the active one; AlignDisabled and
  // VisibleDockClientCount are fixed for a form without docking.
  bool Active() const { return m_active; }

  // The form's font object (IFontDisp).
  com::IDispatch* Font() const { return m_font.Get(); }
  // Copies the description of `font` (any IFontDisp) into the form's font.
  HRESULT AssignFont(com::IDispatch* font, std::string* error);

  HWND Handle() const { return m_hWnd; }
  TPixtor& Pixtor() const { return m_pixtor->Pixtor(); }

 private:
  static LRESULT FormWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

  explicit TOrvaneX(FormEvents& events);
  Status ActiveFormCreate(const ControllerConfigSource& config);
  void ActiveFormDestroy();
  void Pixtor1IrCommand(BYTE RemoteType, BYTE RemoteKey, bool Toggle);
  void RaiseFormEvent(com::DISPID id);

  FormEvents& m_events;
  FormProperties m_properties;
  com::Ptr<com::IDispatch> m_font;
  bool m_eventsBound = false;
  bool m_active = false;

  mutable std::mutex m_lcdMutex;
  std::optional<gdi::Bitmap> m_lcdContent;

  HWND m_parking = nullptr;
  HWND m_hWnd = nullptr;
  std::unique_ptr<PixtorShare> m_pixtor;
};

}  // namespace orvane
