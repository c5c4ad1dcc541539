#pragma once
// IOrvaneX, the control's dual interface: its operations in the order of its
// table after the seven of IDispatch. Every operation returns a result code;
// properties travel as a get and, unless read-only, a put. Clients of the
// suite call it by dispatch id (see OrvaneXIds.h); the table of operations is
// the same contract for callers in the same process.

#include "platform/com/Dispatch.h"
#include "server/internal/OrvaneXIds.h"

namespace orvane {

struct IOrvaneX : com::IDispatch {
  static constexpr com::IID kIid = kIidIOrvaneX;
  using Base = com::IDispatch;

  // The form's standard properties.
  virtual HRESULT get_Visible(com::VARIANT_BOOL* value) = 0;
  virtual HRESULT put_Visible(com::VARIANT_BOOL value) = 0;
  virtual HRESULT get_AutoScroll(com::VARIANT_BOOL* value) = 0;
  virtual HRESULT put_AutoScroll(com::VARIANT_BOOL value) = 0;
  virtual HRESULT get_AutoSize(com::VARIANT_BOOL* value) = 0;
  virtual HRESULT put_AutoSize(com::VARIANT_BOOL value) = 0;
  virtual HRESULT get_AxBorderStyle(LONG* value) = 0;  // TxActiveFormBorderStyle
  virtual HRESULT put_AxBorderStyle(LONG value) = 0;
  virtual HRESULT get_Caption(com::BSTR* value) = 0;
  virtual HRESULT put_Caption(com::BSTR value) = 0;
  virtual HRESULT get_Color(LONG* value) = 0;  // OLE_COLOR
  virtual HRESULT put_Color(LONG value) = 0;
  virtual HRESULT get_Font(com::IDispatch** value) = 0;  // IFontDisp
  virtual HRESULT put_Font(com::IDispatch* value) = 0;
  virtual HRESULT putref_Font(com::IDispatch* value) = 0;
  virtual HRESULT get_KeyPreview(com::VARIANT_BOOL* value) = 0;
  virtual HRESULT put_KeyPreview(com::VARIANT_BOOL value) = 0;
  virtual HRESULT get_PixelsPerInch(LONG* value) = 0;
  virtual HRESULT put_PixelsPerInch(LONG value) = 0;
  virtual HRESULT get_PrintScale(LONG* value) = 0;  // TxPrintScale
  virtual HRESULT put_PrintScale(LONG value) = 0;
  virtual HRESULT get_Scaled(com::VARIANT_BOOL* value) = 0;
  virtual HRESULT put_Scaled(com::VARIANT_BOOL value) = 0;
  virtual HRESULT get_Active(com::VARIANT_BOOL* value) = 0;
  virtual HRESULT get_DropTarget(com::VARIANT_BOOL* value) = 0;
  virtual HRESULT put_DropTarget(com::VARIANT_BOOL value) = 0;
  virtual HRESULT get_HelpFile(com::BSTR* value) = 0;
  virtual HRESULT put_HelpFile(com::BSTR value) = 0;
  virtual HRESULT get_DoubleBuffered(com::VARIANT_BOOL* value) = 0;
  virtual HRESULT put_DoubleBuffered(com::VARIANT_BOOL value) = 0;
  virtual HRESULT get_AlignDisabled(com::VARIANT_BOOL* value) = 0;
  virtual HRESULT get_VisibleDockClientCount(LONG* value) = 0;
  virtual HRESULT get_Enabled(com::VARIANT_BOOL* value) = 0;
  virtual HRESULT put_Enabled(com::VARIANT_BOOL value) = 0;
  virtual HRESULT get_Cursor(SHORT* value) = 0;
  virtual HRESULT put_Cursor(SHORT value) = 0;
  virtual HRESULT get_HelpType(LONG* value) = 0;  // TxHelpType
  virtual HRESULT put_HelpType(LONG value) = 0;
  virtual HRESULT get_HelpKeyword(com::BSTR* value) = 0;
  virtual HRESULT put_HelpKeyword(com::BSTR value) = 0;

  // The control's own operations.
  virtual HRESULT SetBitmap(com::IDispatch* picture) = 0;  // IPictureDisp
  virtual HRESULT get_IRCommands(com::BSTR* value) = 0;
  virtual HRESULT put_IRCommands(com::BSTR value) = 0;
  virtual HRESULT get_Flags(LONG* value) = 0;
  virtual HRESULT put_Flags(LONG value) = 0;
  virtual HRESULT get_CurrentIRCommand(com::BSTR* value) = 0;
  virtual HRESULT put_CurrentIRCommand(com::BSTR value) = 0;
  virtual HRESULT SwitchOff() = 0;
};

}  // namespace orvane
