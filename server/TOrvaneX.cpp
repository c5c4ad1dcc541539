#include "server/internal/TOrvaneX.h"

#include <algorithm>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/StdFont.h"
#include "platform/user/User.h"
#include "platform/user/WindowSurface.h"
#include "server/BitmapPicture.h"
#include "server/internal/PictureHolder.h"

namespace orvane {
namespace {

constexpr char kFormClass[] = "TOrvaneX";
constexpr char kParkingClass[] = "TParkingWindow";

// The form's class names this module's window procedure, so it is
// registered while forms live and withdrawn with the last one: the module
// may be unloaded and loaded again at another address.
std::mutex g_classMutex;
int g_forms = 0;

void RegisterFormClasses(user::WNDPROC formProc) {
  std::lock_guard lock(g_classMutex);
  if (g_forms++ > 0) return;
  user::WNDCLASSA form{};
  form.lpfnWndProc = formProc;
  form.lpszClassName = kFormClass;
  user::RegisterClassA(&form);
  // The parking window only holds hidden forms; the platform's default
  // procedure serves it, so it may stay registered.
  user::WNDCLASSA parking{};
  parking.lpfnWndProc = &user::DefWindowProcA;
  parking.lpszClassName = kParkingClass;
  user::RegisterClassA(&parking);
}

void UnregisterFormClass() {
  std::lock_guard lock(g_classMutex);
  if (--g_forms == 0) user::UnregisterClassA(kFormClass, nullptr);
}

// The form resource's font: "MS Sans Serif", 8 points (height -11 at 96
// pixels per inch).
com::Ptr<com::IDispatch> DefaultFont() {
  std::u16string name = u"MS Sans Serif";
  gdi::FONTDESC desc{
      sizeof(gdi::FONTDESC), name.data(), {80000}, gdi::FW_NORMAL, 1, FALSE, FALSE, FALSE};
  com::Ptr<com::IDispatch> font;
  gdi::OleCreateFontIndirect(&desc, gdi::IID_IFontDisp, font.PutVoid());
  return font;
}

}  // namespace

Expected<std::unique_ptr<TOrvaneX>> TOrvaneX::Create(FormEvents& events,
                                                     const ControllerConfigSource& config) {
  std::unique_ptr<TOrvaneX> form(new TOrvaneX(events));
  // Step 2: the creation handler runs at the end of construction.
  if (Status created = form->ActiveFormCreate(config); !created) {
    return Expected<std::unique_ptr<TOrvaneX>>::Failure(created.Error());
  }
  return form;
}

TOrvaneX::TOrvaneX(FormEvents& events) : m_events(events), m_font(DefaultFont()) {
  // Step 1: the form resource: settings above, LcdContent empty, and the
  // window, hidden on a parking window of its own.
  RegisterFormClasses(&TOrvaneX::FormWndProc);
  m_parking = user::CreateWindowExA(0, kParkingClass, "", 0, 0, 0, 0, 0, user::HWND_MESSAGE,
                                    nullptr, nullptr, nullptr);
  m_hWnd = user::CreateWindowExA(0, kFormClass, m_properties.caption.c_str(), user::WS_CHILD, 0, 0,
                                 kDesignWidth, kDesignHeight, m_parking, nullptr, nullptr, this);
}

TOrvaneX::~TOrvaneX() {
  // OnDestroy first, while the display is still the client's; then the
  // destroy handler gives the component up.
  RaiseFormEvent(kEventOnDestroy);
  ActiveFormDestroy();
  if (m_hWnd != nullptr) {
    user::SetWindowLongPtrA(m_hWnd, user::GWLP_USERDATA, 0);
    user::DestroyWindow(m_hWnd);
  }
  if (m_parking != nullptr) user::DestroyWindow(m_parking);
  UnregisterFormClass();
}

// Makes (or, for a second form of the process, joins) the device component
// and hears its remote-control codes.
Status TOrvaneX::ActiveFormCreate(const ControllerConfigSource& config) {
  auto share =
      PixtorShare::Create([this](BYTE RemoteType, BYTE RemoteKey,
                                 bool Toggle) { Pixtor1IrCommand(RemoteType, RemoteKey, Toggle); },
                          config);
  if (!share) {
    return Status::Failure(share.Error());
  }
  m_pixtor = std::move(*share);
  return Success();
}

// Gives up this form's share; the process's last form destroys the
// component, which clears and releases the display.
void TOrvaneX::ActiveFormDestroy() {
  m_pixtor.reset();
}

// Every code raises one OnKeyPress on the reading thread; the address and
// the toggle bit stay here, and what the client leaves in Key is ignored.
void TOrvaneX::Pixtor1IrCommand(BYTE /*RemoteType*/, BYTE RemoteKey, bool /*Toggle*/) {
  SHORT key = RemoteKey;
  m_events.RaiseKeyPress(&key);
}

void TOrvaneX::RaiseFormEvent(com::DISPID id) {
  if (m_eventsBound) m_events.RaiseEvent(id);
}

HRESULT TOrvaneX::SetBitmap(com::IDispatch* picture, std::string* error) {
  // Steps 1 to 3: the holder, the persisted form, the bitmap B read from it.
  HeldPicture held = ReadHeldPicture(picture);
  if (com::FAILED(held.hr)) {
    if (error != nullptr) *error = held.error;
    return held.hr;
  }
  // Step 4: LcdContent takes B; it shows it at 1:1 from its top-left corner,
  // clipped to its 128 × 64.
  const Picture shown = PictureFromBitmap(*held.bitmap);
  {
    std::lock_guard lock(m_lcdMutex);
    m_lcdContent = std::move(held.bitmap);
  }
  m_events.ViewChanged();
  // Step 5: pictures are turned from now on (the first time this turns the
  // all-white stored frame, which sends nothing).
  TPixtor& pixtor = Pixtor();
  pixtor.SetRotate180(true);
  // Step 6: the picture shown goes to the component whole, whatever its size.
  pixtor.SetBitmap(shown);
  // Step 7: the holder and the stream went with `held`.
  return com::S_OK;
}

void TOrvaneX::SwitchOff() {
  Pixtor().OnOff(false);
}

std::optional<gdi::Bitmap> TOrvaneX::LcdContent() const {
  std::lock_guard lock(m_lcdMutex);
  return m_lcdContent;
}

void TOrvaneX::Draw(HDC dc, const RECT& bounds) const {
  const HBRUSH face = gdi::CreateSolidBrush(user::kDialogFace);
  gdi::FillRect(dc, &bounds, face);
  gdi::DeleteObject(face);
  std::optional<gdi::Bitmap> content = LcdContent();
  if (!content) return;
  const int width = std::min({content->Width(), kLcdWidth, int{bounds.right - bounds.left}});
  const int height = std::min({content->Height(), kLcdHeight, int{bounds.bottom - bounds.top}});
  const HBITMAP picture = gdi::CreateBitmapHandle(std::move(*content));
  const HDC source = gdi::CreateCompatibleDC(dc);
  if (picture != nullptr && source != nullptr) {
    const HGDIOBJ previous = gdi::SelectObject(source, picture);
    gdi::BitBlt(dc, bounds.left, bounds.top, std::max(width, 0), std::max(height, 0), source, 0, 0,
                gdi::SRCCOPY);
    gdi::SelectObject(source, previous);
  }
  if (source != nullptr) gdi::DeleteDC(source);
  if (picture != nullptr) gdi::DeleteObject(picture);
}

void TOrvaneX::ApplyToWindow() {
  if (m_hWnd == nullptr) return;
  user::SetWindowTextA(m_hWnd, m_properties.caption.c_str());
  user::EnableWindow(m_hWnd, m_properties.enabled ? TRUE : FALSE);
  user::ShowWindow(m_hWnd, m_properties.visible ? user::SW_SHOWNORMAL : user::SW_HIDE);
}

HRESULT TOrvaneX::AssignFont(com::IDispatch* font, std::string* error) {
  if (font == nullptr) {
    if (error != nullptr) *error = "the form's font cannot be set to no font";
    return com::E_INVALIDARG;
  }
  // Every part of the description, read first so that a font object that
  // fails on one part leaves the form's font as it was.
  static constexpr com::DISPID kParts[] = {gdi::DISPID_FONT_NAME,   gdi::DISPID_FONT_SIZE,
                                           gdi::DISPID_FONT_ITALIC, gdi::DISPID_FONT_UNDER,
                                           gdi::DISPID_FONT_STRIKE, gdi::DISPID_FONT_WEIGHT,
                                           gdi::DISPID_FONT_CHARSET};
  com::Variant values[std::size(kParts)];
  for (std::size_t i = 0; i < std::size(kParts); ++i) {
    std::string text;
    const HRESULT hr =
        com::InvokeById(font, kParts[i], com::DISPATCH_PROPERTYGET, {}, values[i].Put(), &text);
    if (com::FAILED(hr)) {
      if (error != nullptr) {
        *error = "the font object did not give part " + std::to_string(kParts[i]) + ": " +
                 (text.empty() ? com::ResultText(hr) : text);
      }
      return hr;
    }
  }
  for (std::size_t i = 0; i < std::size(kParts); ++i) {
    std::string text;
    const HRESULT hr = com::InvokeById(m_font.Get(), kParts[i], com::DISPATCH_PROPERTYPUT,
                                       {values[i]}, nullptr, &text);
    if (com::FAILED(hr)) {
      if (error != nullptr)
        *error = "the form's font refused part " + std::to_string(kParts[i]) + ": " + text;
      return hr;
    }
  }
  return com::S_OK;
}

LRESULT TOrvaneX::FormWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == user::WM_NCCREATE) {
    const auto* create = reinterpret_cast<const user::CREATESTRUCTA*>(lParam);
    user::SetWindowLongPtrA(hwnd, user::GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* form = reinterpret_cast<TOrvaneX*>(user::GetWindowLongPtrA(hwnd, user::GWLP_USERDATA));
  if (form == nullptr || form->m_hWnd != hwnd)
    return user::DefWindowProcA(hwnd, msg, wParam, lParam);
  return form->WindowProc(msg, wParam, lParam);
}

// The form's own events, raised on its thread once they are bound.
LRESULT TOrvaneX::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case user::WM_CHAR: {
      // A typed character: OnKeyPress with its code; the low 8 bits of what
      // the client leaves in Key become the character, and 0 swallows it.
      SHORT key = static_cast<SHORT>(wParam & 0xFF);
      if (m_eventsBound) m_events.RaiseKeyPress(&key);
      const WPARAM character = static_cast<WPARAM>(key) & 0xFF;
      if (character == 0) return 0;
      return user::DefWindowProcA(m_hWnd, msg, character, lParam);
    }
    case user::WM_ACTIVATE:
      m_active = (wParam & 0xFFFF) != user::WA_INACTIVE;
      RaiseFormEvent(m_active ? kEventOnActivate : kEventOnDeactivate);
      return 0;
    case user::WM_LBUTTONUP:
      RaiseFormEvent(kEventOnClick);
      return 0;
    case user::WM_LBUTTONDBLCLK:
      RaiseFormEvent(kEventOnDblClick);
      return 0;
    case user::WM_PAINT:
      RaiseFormEvent(kEventOnPaint);
      user::ValidateRect(m_hWnd, nullptr);
      return 0;
    default:
      return user::DefWindowProcA(m_hWnd, msg, wParam, lParam);
  }
}

}  // namespace orvane
