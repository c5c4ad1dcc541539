/*
 * The automation control around a TOrvaneX form. CreateWithForm makes the control, then the form,
 * which reports its events back through the control as its FormEvents, and then binds those
 * events. Most property accessors read or write the form's Properties structure, and Visible,
 * Caption and Enabled also push the stored values to the window. SetBitmap, SwitchOff and view
 * drawing are passed to the form, and the form calls ViewChanged so the container's advise sink
 * redraws. Every member that uses m_form expects CreateWithForm to have succeeded.
 */
#include "server/internal/TOrvaneXControl.h"

#include <string>

#include "platform/user/PropertyFrame.h"

namespace orvane {
namespace {

using com::MemberOptions;
using com::VARIANT_BOOL;

const MemberOptions kHidden{.flags = com::kMemberHidden};
constexpr unsigned kReadOnly = com::kMemberReadOnly;

// Every getter helper checks the out-pointer first and returns E_POINTER for null without writing
// anything.
HRESULT GetBool(bool field, VARIANT_BOOL* value) {
  if (value == nullptr) return com::E_POINTER;
  *value = com::ToVariantBool(field);
  return com::S_OK;
}
// Any nonzero VARIANT_BOOL counts as true, so both VARIANT_TRUE (-1) and 1 set the field, and the
// result is always S_OK.
HRESULT PutBool(bool& field, VARIANT_BOOL value) {
  field = value != com::VARIANT_FALSE;
  return com::S_OK;
}
template <class T>
HRESULT GetValue(T field, T* value) {
  if (value == nullptr) return com::E_POINTER;
  *value = field;
  return com::S_OK;
}
// A null string from the conversion is reported as E_OUTOFMEMORY.
HRESULT GetText(const std::string& field, com::BSTR* value) {
  if (value == nullptr) return com::E_POINTER;
  *value = com::BstrFromUtf8(field);
  return *value != nullptr ? com::S_OK : com::E_OUTOFMEMORY;
}
// The BSTR is stored as UTF-8, and the result is always S_OK.
HRESULT PutText(std::string& field, com::BSTR value) {
  field = com::Utf8FromBstr(value);
  return com::S_OK;
}

}  // namespace

Expected<com::Ptr<TOrvaneXControl>> TOrvaneXControl::CreateWithForm(
    com::ServerModule& module, const ControllerConfigSource& config) {
  // The control must exist before the form, because the form is built with the control as its
  // event sink.
  com::Ptr<TOrvaneXControl> control = Create(module);
  // Creation steps 1 and 2 run inside the form's creation; step 3 binds its
  // events, after OnCreate has passed.
  auto form = TOrvaneX::Create(static_cast<FormEvents&>(*control.Get()), config);
  // On failure only the error text goes back to the class object, and m_form stays empty.
  if (!form) {
    return Expected<com::Ptr<TOrvaneXControl>>::Failure(form.Error());
  }
  control->m_form = std::move(*form);
  // The form gates window events and OnDestroy on being bound, while remote-control key presses
  // reach the control without that check.
  control->m_form->BindEvents();
  return control;
}

// The event connection point is registered here so clients can connect IOrvaneXEvents sinks before
// any event is raised.
TOrvaneXControl::TOrvaneXControl(com::ServerModule& module)
    : m_moduleRef(module), m_events(*this, kIidIOrvaneXEvents, 1) {
  AddConnectionPoint(m_events);
}

// Resetting the form explicitly runs its teardown first, while m_events still exists: OnDestroy
// goes out through it and the device share is given up, before the control's own members are
// destroyed.
TOrvaneXControl::~TOrvaneXControl() {
  m_form.reset();
}

const com::InterfaceDesc& TOrvaneXControl::Interface() {
  using C = TOrvaneXControl;
  // The descriptor is built once as a function-local static and is also listed by the module's
  // type library. Font appears both as a property and as a putref under the same dispid, and both
  // lead to the same assignment by description.
  static const com::InterfaceDesc desc{
      kIidIOrvaneX,
      "IOrvaneX",
      "Dispatch-Schnittstelle für OrvaneX-Element",
      com::InterfaceKind::kDual,
      com::kInterfaceDual | com::kInterfaceOleAutomation | com::kInterfaceDispatchable,
      com::Members(
          com::Property<&C::get_Visible, &C::put_Visible>(kDispidVisible, "Visible", kHidden),
          com::Property<&C::get_AutoScroll, &C::put_AutoScroll>(kDispidAutoScroll, "AutoScroll"),
          com::Property<&C::get_AutoSize, &C::put_AutoSize>(kDispidAutoSize, "AutoSize"),
          com::Property<&C::get_AxBorderStyle, &C::put_AxBorderStyle>(kDispidAxBorderStyle,
                                                                      "AxBorderStyle"),
          com::Property<&C::get_Caption, &C::put_Caption>(kDispidCaption, "Caption"),
          com::Property<&C::get_Color, &C::put_Color>(kDispidColor, "Color"),
          com::Property<&C::get_Font, &C::put_Font>(kDispidFont, "Font"),
          com::PropPutRef<&C::putref_Font>(kDispidFont, "Font"),
          com::Property<&C::get_KeyPreview, &C::put_KeyPreview>(kDispidKeyPreview, "KeyPreview"),
          com::Property<&C::get_PixelsPerInch, &C::put_PixelsPerInch>(kDispidPixelsPerInch,
                                                                      "PixelsPerInch"),
          com::Property<&C::get_PrintScale, &C::put_PrintScale>(kDispidPrintScale, "PrintScale"),
          com::Property<&C::get_Scaled, &C::put_Scaled>(kDispidScaled, "Scaled"),
          com::PropGet<&C::get_Active>(kDispidActive, "Active",
                                       {.flags = com::kMemberHidden | kReadOnly}),
          com::Property<&C::get_DropTarget, &C::put_DropTarget>(kDispidDropTarget, "DropTarget",
                                                                kHidden),
          com::Property<&C::get_HelpFile, &C::put_HelpFile>(kDispidHelpFile, "HelpFile", kHidden),
          com::Property<&C::get_DoubleBuffered, &C::put_DoubleBuffered>(kDispidDoubleBuffered,
                                                                        "DoubleBuffered", kHidden),
          com::PropGet<&C::get_AlignDisabled>(kDispidAlignDisabled, "AlignDisabled",
                                              {.flags = com::kMemberHidden | kReadOnly}),
          com::PropGet<&C::get_VisibleDockClientCount>(kDispidVisibleDockClientCount,
                                                       "VisibleDockClientCount",
                                                       {.flags = com::kMemberHidden | kReadOnly}),
          com::Property<&C::get_Enabled, &C::put_Enabled>(kDispidEnabled, "Enabled", kHidden),
          com::Property<&C::get_Cursor, &C::put_Cursor>(kDispidCursor, "Cursor"),
          com::Property<&C::get_HelpType, &C::put_HelpType>(kDispidHelpType, "HelpType"),
          com::Property<&C::get_HelpKeyword, &C::put_HelpKeyword>(kDispidHelpKeyword,
                                                                  "HelpKeyword"),
          com::Method<&C::SetBitmap>(kDispidSetBitmap, "SetBitmap", {"Bitmap"}),
          com::Property<&C::get_IRCommands, &C::put_IRCommands>(kDispidIRCommands, "IRCommands"),
          com::Property<&C::get_Flags, &C::put_Flags>(kDispidFlags, "Flags"),
          com::Property<&C::get_CurrentIRCommand, &C::put_CurrentIRCommand>(kDispidCurrentIRCommand,
                                                                            "CurrentIRCommand"),
          com::Method<&C::SwitchOff>(kDispidSwitchOff, "SwitchOff"))};
  return desc;
}

// OnKeyPress is the only event with a parameter, a by-reference short, so a sink can change the
// key it receives.
const com::InterfaceDesc& TOrvaneXControl::EventInterface() {
  static const com::InterfaceDesc desc{
      kIidIOrvaneXEvents,
      "IOrvaneXEvents",
      "Ereignisschnittstelle für OrvaneX-Element",
      com::InterfaceKind::kDispinterface,
      com::kInterfaceDispatchable,
      {
          com::Event(kEventOnActivate, "OnActivate"),
          com::Event(kEventOnClick, "OnClick"),
          com::Event(kEventOnCreate, "OnCreate"),
          com::Event(kEventOnDblClick, "OnDblClick"),
          com::Event(kEventOnDestroy, "OnDestroy"),
          com::Event(kEventOnDeactivate, "OnDeactivate"),
          com::Event(kEventOnKeyPress, "OnKeyPress",
                     {{"Key", static_cast<com::VARTYPE>(com::VT_BYREF | com::VT_I2)}}),
          com::Event(kEventOnPaint, "OnPaint"),
      }};
  return desc;
}

// Each parameterless event the form raises goes out through the connection point.
void TOrvaneXControl::RaiseEvent(com::DISPID id) {
  m_events.Raise(id);
}

// The key is passed by pointer: for a typed character the form reads back what sinks left in it,
// and for a remote code it ignores it.
void TOrvaneXControl::RaiseKeyPress(SHORT* key) {
  m_events.Raise(kEventOnKeyPress, key);
}

// --- The form's standard properties -----------------------------------------

HRESULT TOrvaneXControl::get_Visible(VARIANT_BOOL* value) {
  return GetBool(m_form->Properties().visible, value);
}
HRESULT TOrvaneXControl::put_Visible(VARIANT_BOOL value) {
  // Visible, Caption and Enabled are the only properties applied to the window at once, and the
  // rest are only stored.
  PutBool(m_form->Properties().visible, value);
  // ApplyToWindow sets caption, enabled state and visibility from the stored values together, and
  // does nothing while the form has no window.
  m_form->ApplyToWindow();
  return com::S_OK;
}
HRESULT TOrvaneXControl::get_AutoScroll(VARIANT_BOOL* value) {
  return GetBool(m_form->Properties().autoScroll, value);
}
HRESULT TOrvaneXControl::put_AutoScroll(VARIANT_BOOL value) {
  return PutBool(m_form->Properties().autoScroll, value);
}
HRESULT TOrvaneXControl::get_AutoSize(VARIANT_BOOL* value) {
  return GetBool(m_form->Properties().autoSize, value);
}
HRESULT TOrvaneXControl::put_AutoSize(VARIANT_BOOL value) {
  return PutBool(m_form->Properties().autoSize, value);
}
HRESULT TOrvaneXControl::get_AxBorderStyle(LONG* value) {
  return GetValue(m_form->Properties().axBorderStyle, value);
}
HRESULT TOrvaneXControl::put_AxBorderStyle(LONG value) {
  // The value is stored as given, with no check against the border style values.
  m_form->Properties().axBorderStyle = value;
  return com::S_OK;
}
HRESULT TOrvaneXControl::get_Caption(com::BSTR* value) {
  return GetText(m_form->Properties().caption, value);
}
HRESULT TOrvaneXControl::put_Caption(com::BSTR value) {
  PutText(m_form->Properties().caption, value);
  m_form->ApplyToWindow();
  return com::S_OK;
}
HRESULT TOrvaneXControl::get_Color(LONG* value) {
  return GetValue(m_form->Properties().color, value);
}
HRESULT TOrvaneXControl::put_Color(LONG value) {
  m_form->Properties().color = value;
  return com::S_OK;
}
HRESULT TOrvaneXControl::get_Font(com::IDispatch** value) {
  if (value == nullptr) return com::E_POINTER;
  *value = m_form->Font();
  // The caller gets the form's own font object with an added reference to release, and a null font
  // still returns S_OK.
  if (*value != nullptr) (*value)->AddRef();
  return com::S_OK;
}
// Both forms of put give the form's own font the description of `value`;
// the form keeps no reference to the object it was given.
HRESULT TOrvaneXControl::put_Font(com::IDispatch* value) {
  std::string error;
  // All parts are read from `value` before any is written, so a read failure leaves the font as it
  // was, while a part refused during writing leaves the earlier parts already written.
  const HRESULT hr = m_form->AssignFont(value, &error);
  // Failures go out through com::Fail with the form's error text, and success passes the form's
  // HRESULT through.
  return com::FAILED(hr) ? com::Fail(hr, error) : hr;
}
HRESULT TOrvaneXControl::putref_Font(com::IDispatch* value) {
  return put_Font(value);
}
HRESULT TOrvaneXControl::get_KeyPreview(VARIANT_BOOL* value) {
  return GetBool(m_form->Properties().keyPreview, value);
}
HRESULT TOrvaneXControl::put_KeyPreview(VARIANT_BOOL value) {
  return PutBool(m_form->Properties().keyPreview, value);
}
HRESULT TOrvaneXControl::get_PixelsPerInch(LONG* value) {
  return GetValue(m_form->Properties().pixelsPerInch, value);
}
HRESULT TOrvaneXControl::put_PixelsPerInch(LONG value) {
  m_form->Properties().pixelsPerInch = value;
  return com::S_OK;
}
HRESULT TOrvaneXControl::get_PrintScale(LONG* value) {
  return GetValue(m_form->Properties().printScale, value);
}
HRESULT TOrvaneXControl::put_PrintScale(LONG value) {
  m_form->Properties().printScale = value;
  return com::S_OK;
}
HRESULT TOrvaneXControl::get_Scaled(VARIANT_BOOL* value) {
  return GetBool(m_form->Properties().scaled, value);
}
HRESULT TOrvaneXControl::put_Scaled(VARIANT_BOOL value) {
  return PutBool(m_form->Properties().scaled, value);
}
HRESULT TOrvaneXControl::get_Active(VARIANT_BOOL* value) {
  return GetBool(m_form->Active(), value);
}
HRESULT TOrvaneXControl::get_DropTarget(VARIANT_BOOL* value) {
  return GetBool(m_form->Properties().dropTarget, value);
}
HRESULT TOrvaneXControl::put_DropTarget(VARIANT_BOOL value) {
  return PutBool(m_form->Properties().dropTarget, value);
}
HRESULT TOrvaneXControl::get_HelpFile(com::BSTR* value) {
  return GetText(m_form->Properties().helpFile, value);
}
HRESULT TOrvaneXControl::put_HelpFile(com::BSTR value) {
  return PutText(m_form->Properties().helpFile, value);
}
HRESULT TOrvaneXControl::get_DoubleBuffered(VARIANT_BOOL* value) {
  return GetBool(m_form->Properties().doubleBuffered, value);
}
HRESULT TOrvaneXControl::put_DoubleBuffered(VARIANT_BOOL value) {
  return PutBool(m_form->Properties().doubleBuffered, value);
}
// A form without docking: alignment is never disabled, no client is docked.
HRESULT TOrvaneXControl::get_AlignDisabled(VARIANT_BOOL* value) {
  return GetBool(false, value);
}
HRESULT TOrvaneXControl::get_VisibleDockClientCount(LONG* value) {
  return GetValue(LONG{0}, value);
}
HRESULT TOrvaneXControl::get_Enabled(VARIANT_BOOL* value) {
  return GetBool(m_form->Properties().enabled, value);
}
HRESULT TOrvaneXControl::put_Enabled(VARIANT_BOOL value) {
  PutBool(m_form->Properties().enabled, value);
  m_form->ApplyToWindow();
  return com::S_OK;
}
HRESULT TOrvaneXControl::get_Cursor(SHORT* value) {
  return GetValue(m_form->Properties().cursor, value);
}
HRESULT TOrvaneXControl::put_Cursor(SHORT value) {
  m_form->Properties().cursor = value;
  return com::S_OK;
}
HRESULT TOrvaneXControl::get_HelpType(LONG* value) {
  return GetValue(m_form->Properties().helpType, value);
}
HRESULT TOrvaneXControl::put_HelpType(LONG value) {
  m_form->Properties().helpType = value;
  return com::S_OK;
}
HRESULT TOrvaneXControl::get_HelpKeyword(com::BSTR* value) {
  return GetText(m_form->Properties().helpKeyword, value);
}
HRESULT TOrvaneXControl::put_HelpKeyword(com::BSTR value) {
  return PutText(m_form->Properties().helpKeyword, value);
}

// --- The control's own operations --------------------------------------------

HRESULT TOrvaneXControl::SetBitmap(com::IDispatch* picture) {
  std::string error;
  // The form reads the picture, stores it as LcdContent, notifies the view sink, turns on rotation
  // and sends the picture to the device. A failure while reading returns before anything is
  // stored, so the previous content stays.
  const HRESULT hr = m_form->SetBitmap(picture, &error);
  return com::FAILED(hr) ? com::Fail(hr, error) : hr;
}

// IRCommands, Flags and CurrentIRCommand read as empty and keep nothing put.
HRESULT TOrvaneXControl::get_IRCommands(com::BSTR* value) {
  return GetText("", value);
}
HRESULT TOrvaneXControl::put_IRCommands(com::BSTR /*value*/) {
  return com::S_OK;
}
HRESULT TOrvaneXControl::get_Flags(LONG* value) {
  return GetValue(LONG{0}, value);
}
HRESULT TOrvaneXControl::put_Flags(LONG /*value*/) {
  return com::S_OK;
}
HRESULT TOrvaneXControl::get_CurrentIRCommand(com::BSTR* value) {
  return GetText("", value);
}
HRESULT TOrvaneXControl::put_CurrentIRCommand(com::BSTR /*value*/) {
  return com::S_OK;
}

HRESULT TOrvaneXControl::SwitchOff() {
  // The form switches the device component off, and the call always reports S_OK.
  m_form->SwitchOff();
  return com::S_OK;
}

// --- IOleWindow ------------------------------------------------------------

HRESULT TOrvaneXControl::GetWindow(HWND* window) {
  if (window == nullptr) return com::E_POINTER;
  *window = m_form->Handle();
  // E_FAIL is returned when the form holds no window handle.
  return *window != nullptr ? com::S_OK : com::E_FAIL;
}

HRESULT TOrvaneXControl::ContextSensitiveHelp(BOOL /*enterMode*/) {
  return com::E_NOTIMPL;
}

// --- IViewObject -----------------------------------------------------------

HRESULT TOrvaneXControl::Draw(DWORD aspect, HDC dc, const RECT* bounds) {
  // Only the content aspect is drawn, and every other aspect is refused.
  if (aspect != com::DVASPECT_CONTENT) return com::DV_E_DVASPECT;
  if (dc == nullptr || bounds == nullptr) return com::E_INVALIDARG;
  // The form fills `bounds` with the dialog face colour, then copies LcdContent into its top-left
  // corner, clipped to the display size and to `bounds`.
  m_form->Draw(dc, *bounds);
  return com::S_OK;
}

HRESULT TOrvaneXControl::SetAdvise(DWORD aspects, DWORD /*flags*/, com::IAdviseSink* sink) {
  // A null sink clears the advice whatever aspects are passed, while a non-null sink must include
  // the content aspect.
  if (sink != nullptr && (aspects & com::DVASPECT_CONTENT) == 0) return com::DV_E_DVASPECT;
  std::lock_guard lock(m_viewMutex);
  // Only one sink is kept, so this replaces any earlier one.
  m_viewSink = com::Ptr<com::IAdviseSink>(sink);
  return com::S_OK;
}

// A new picture: the container draws the form again. The sink is told
// outside the lock, so it may come back to the control.
void TOrvaneXControl::ViewChanged() {
  com::Ptr<com::IAdviseSink> sink;
  {
    std::lock_guard lock(m_viewMutex);
    sink = m_viewSink;
  }
  // The index -1 asks for the whole view to be redrawn.
  if (sink) sink->OnViewChange(com::DVASPECT_CONTENT, -1);
}

// --- IOleObject ------------------------------------------------------------

HRESULT TOrvaneXControl::DoVerb(LONG verb, const user::MSG* /*msg*/, com::IUnknown* /*site*/,
                                LONG /*index*/, HWND parent, const RECT* position) {
  switch (verb) {
    // The primary and properties verbs open a property frame over this control alone, titled with
    // its caption and placed at the position's top-left corner, or at 0,0 without a position.
    case com::OLEIVERB_PRIMARY:
    case com::OLEIVERB_PROPERTIES: {
      // The frame takes an array of one IUnknown, and the IOleObject base supplies that single
      // pointer.
      com::IUnknown* self = static_cast<com::IOleObject*>(this);
      const std::u16string caption = com::Utf16FromUtf8(m_form->Properties().caption);
      return user::OleCreatePropertyFrame(
          parent, position != nullptr ? static_cast<UINT>(position->left) : 0,
          position != nullptr ? static_cast<UINT>(position->top) : 0, caption.c_str(), 1, &self, 0,
          nullptr, 0, 0, nullptr);
    }
    // The show and activation verbs succeed without changing anything.
    case com::OLEIVERB_SHOW:
    case com::OLEIVERB_UIACTIVATE:
    case com::OLEIVERB_INPLACEACTIVATE:
      return com::S_OK;
    default:
      // Other positive verbs get OLEOBJ_S_INVALIDVERB and other negative ones E_NOTIMPL, so verb 5
      // gives OLEOBJ_S_INVALIDVERB and verb -7 gives E_NOTIMPL.
      return verb > 0 ? com::OLEOBJ_S_INVALIDVERB : com::E_NOTIMPL;
  }
}

HRESULT TOrvaneXControl::EnumVerbs(com::IEnumOLEVERB** verbs) {
  // The verbs are read from the class's registry entries written at registration, where Verb\0
  // holds the primary verb.
  return com::OleRegEnumVerbs(kClsidOrvaneX, verbs);
}

}  // namespace orvane
