#pragma once
// The OrvaneX control as clients create it: the component object around the
// form TOrvaneX. It answers IOrvaneX (dual) from one member table, offers
// the event interface IOrvaneXEvents at a connection point that takes one
// client at a time, hands out the form's window (IOleWindow) and answers its
// container's verbs (IOleObject). Creating
// the control creates the form; releasing its last reference destroys it.

#include <memory>
#include <mutex>

#include "platform/com/Com.h"
#include "platform/com/OleObject.h"
#include "platform/com/OleWindow.h"
#include "platform/com/ViewObject.h"
#include "server/internal/IOrvaneX.h"
#include "server/internal/TOrvaneX.h"

namespace orvane {

class TOrvaneXControl final
    : public com::Object<TOrvaneXControl, com::DispatchImpl<TOrvaneXControl, IOrvaneX>,
                         com::ConnectionPointContainerImpl, com::IOleWindow, com::IViewObject,
                         com::IOleObject>,
      private FormEvents {
 public:
  // A new control with its form. `module` counts it as a live object of the
  // module while it exists; `config` makes the device component for the
  // process's first control. Fails when that component cannot be made.
  static Expected<com::Ptr<TOrvaneXControl>> CreateWithForm(
      com::ServerModule& module,
      const ControllerConfigSource& config = hid::DefaultControllerConfig);
  // Only through CreateWithForm (the object template needs it public).
  explicit TOrvaneXControl(com::ServerModule& module);
  ~TOrvaneXControl() override;

  // IOrvaneX and IOrvaneXEvents as the type library publishes them.
  static const com::InterfaceDesc& Interface();
  static const com::InterfaceDesc& EventInterface();

  TOrvaneX& Form() { return *m_form; }

  // --- IOrvaneX ---
  HRESULT get_Visible(com::VARIANT_BOOL* value) override;
  HRESULT put_Visible(com::VARIANT_BOOL value) override;
  HRESULT get_AutoScroll(com::VARIANT_BOOL* value) override;
  HRESULT put_AutoScroll(com::VARIANT_BOOL value) override;
  HRESULT get_AutoSize(com::VARIANT_BOOL* value) override;
  HRESULT put_AutoSize(com::VARIANT_BOOL value) override;
  HRESULT get_AxBorderStyle(LONG* value) override;
  HRESULT put_AxBorderStyle(LONG value) override;
  HRESULT get_Caption(com::BSTR* value) override;
  HRESULT put_Caption(com::BSTR value) override;
  HRESULT get_Color(LONG* value) override;
  HRESULT put_Color(LONG value) override;
  HRESULT get_Font(com::IDispatch** value) override;
  HRESULT put_Font(com::IDispatch* value) override;
  HRESULT putref_Font(com::IDispatch* value) override;
  HRESULT get_KeyPreview(com::VARIANT_BOOL* value) override;
  HRESULT put_KeyPreview(com::VARIANT_BOOL value) override;
  HRESULT get_PixelsPerInch(LONG* value) override;
  HRESULT put_PixelsPerInch(LONG value) override;
  HRESULT get_PrintScale(LONG* value) override;
  HRESULT put_PrintScale(LONG value) override;
  HRESULT get_Scaled(com::VARIANT_BOOL* value) override;
  HRESULT put_Scaled(com::VARIANT_BOOL value) override;
  HRESULT get_Active(com::VARIANT_BOOL* value) override;
  HRESULT get_DropTarget(com::VARIANT_BOOL* value) override;
  HRESULT put_DropTarget(com::VARIANT_BOOL value) override;
  HRESULT get_HelpFile(com::BSTR* value) override;
  HRESULT put_HelpFile(com::BSTR value) override;
  HRESULT get_DoubleBuffered(com::VARIANT_BOOL* value) override;
  HRESULT put_DoubleBuffered(com::VARIANT_BOOL value) override;
  HRESULT get_AlignDisabled(com::VARIANT_BOOL* value) override;
  HRESULT get_VisibleDockClientCount(LONG* value) override;
  HRESULT get_Enabled(com::VARIANT_BOOL* value) override;
  HRESULT put_Enabled(com::VARIANT_BOOL value) override;
  HRESULT get_Cursor(SHORT* value) override;
  HRESULT put_Cursor(SHORT value) override;
  HRESULT get_HelpType(LONG* value) override;
  HRESULT put_HelpType(LONG value) override;
  HRESULT get_HelpKeyword(com::BSTR* value) override;
  HRESULT put_HelpKeyword(com::BSTR value) override;
  HRESULT SetBitmap(com::IDispatch* picture) override;
  HRESULT get_IRCommands(com::BSTR* value) override;
  HRESULT put_IRCommands(com::BSTR value) override;
  HRESULT get_Flags(LONG* value) override;
  HRESULT put_Flags(LONG value) override;
  HRESULT get_CurrentIRCommand(com::BSTR* value) override;
  HRESULT put_CurrentIRCommand(com::BSTR value) override;
  HRESULT SwitchOff() override;

  // --- IOleWindow: the form's window ---
  HRESULT GetWindow(HWND* window) override;
  HRESULT ContextSensitiveHelp(BOOL enterMode) override;

  // --- IViewObject: the form as its container shows it ---
  HRESULT Draw(DWORD aspect, HDC dc, const RECT* bounds) override;
  HRESULT SetAdvise(DWORD aspects, DWORD flags, com::IAdviseSink* sink) override;

  // --- IOleObject: the verbs its registration lists. The primary verb is
  // "Eigenschaften" (properties), as is the standard properties verb: the
  // property sheet of a control without property pages. Showing and
  // activating leave the form as its container placed it. ---
  HRESULT DoVerb(LONG verb, const user::MSG* msg, com::IUnknown* site, LONG index, HWND parent,
                 const RECT* position) override;
  HRESULT EnumVerbs(com::IEnumOLEVERB** verbs) override;

 private:
  // FormEvents: to the one connected client, or dropped.
  void RaiseEvent(com::DISPID id) override;
  void RaiseKeyPress(SHORT* key) override;
  void ViewChanged() override;

  com::ModuleRef m_moduleRef;
  com::ConnectionPoint m_events;  // IOrvaneXEvents, one client at a time
  std::mutex m_viewMutex;
  com::Ptr<com::IAdviseSink> m_viewSink;  // the container told of new pictures
  // Declared last: destroyed first, while the connection point can still
  // carry OnDestroy.
  std::unique_ptr<TOrvaneX> m_form;
};

}  // namespace orvane
