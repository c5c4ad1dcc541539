/*
 * Builds the inputs and client-side plumbing that the control's tests share. MonoPicture makes a
 * picture object that owns a one-bit bitmap, and CallSetBitmap passes it to the control's
 * SetBitmap by dispatch id. OrvaneSink records the events it receives under one mutex, because
 * events may arrive on another thread while a test reads Events or Keys. Connect finds the
 * control's event connection point and advises the sink. Disconnect needs the cookie that Connect
 * returned.
 */
#include "server/tests/OrvaneXSupport.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"

namespace server_test {

com::Ptr<com::IDispatch> MonoPicture(int width, int height,
                                     const std::vector<std::pair<int, int>>& black) {
  std::optional<gdi::Bitmap> bitmap = gdi::Bitmap::Create(width, height, 1);
  if (!bitmap) return {};
  // Fill white first so that only the listed pixels end up black.
  bitmap->Fill(RGB(255, 255, 255));
  for (const auto& [x, y] : black) bitmap->SetPixel(x, y, RGB(0, 0, 0));
  gdi::PICTDESC desc{};
  desc.cbSizeofstruct = sizeof desc;
  desc.picType = gdi::PICTYPE_BITMAP;
  desc.bmp.hbitmap = gdi::CreateBitmapHandle(std::move(*bitmap));
  com::Ptr<com::IDispatch> picture;
  // Passing TRUE lets the picture own the handle and delete it when the picture goes. If creation
  // fails nobody owns it, so it is deleted here, and an empty pointer is returned.
  if (gdi::OleCreatePictureIndirect(&desc, gdi::IID_IPictureDisp, TRUE, picture.PutVoid()) !=
      com::S_OK) {
    gdi::DeleteObject(desc.bmp.hbitmap);
  }
  return picture;
}

HRESULT CallSetBitmap(com::IDispatch* control, com::IDispatch* picture, std::string* error) {
  return com::InvokeById(control, orvane::kDispidSetBitmap, com::DISPATCH_METHOD,
                         {com::Variant(picture)}, nullptr, error);
}

const com::InterfaceDesc& OrvaneSink::Interface() {
  using S = OrvaneSink;
  // Built once, this maps each event dispatch id to its handler. Only OnKeyPress takes an
  // argument, named Key.
  static const com::InterfaceDesc desc{
      orvane::kIidIOrvaneXEvents,
      "IOrvaneXEvents",
      "",
      com::InterfaceKind::kDispinterface,
      com::kInterfaceDispatchable,
      {
          com::Method<&S::OnActivate>(orvane::kEventOnActivate, "OnActivate"),
          com::Method<&S::OnClick>(orvane::kEventOnClick, "OnClick"),
          com::Method<&S::OnCreate>(orvane::kEventOnCreate, "OnCreate"),
          com::Method<&S::OnDblClick>(orvane::kEventOnDblClick, "OnDblClick"),
          com::Method<&S::OnDestroy>(orvane::kEventOnDestroy, "OnDestroy"),
          com::Method<&S::OnDeactivate>(orvane::kEventOnDeactivate, "OnDeactivate"),
          com::Method<&S::OnKeyPress>(orvane::kEventOnKeyPress, "OnKeyPress", {"Key"}),
          com::Method<&S::OnPaint>(orvane::kEventOnPaint, "OnPaint"),
      }};
  return desc;
}

HRESULT OrvaneSink::OnKeyPress(SHORT* key) {
  std::lock_guard lock(m_mutex);
  m_events.push_back(orvane::kEventOnKeyPress);
  // The key is stored before any replacement, so Keys() lists the values as they arrived. The
  // replacement is written back through the by-reference argument.
  m_keys.push_back(*key);
  if (m_replaceWith) *key = *m_replaceWith;
  return com::S_OK;
}

HRESULT OrvaneSink::Record(com::DISPID id) {
  std::lock_guard lock(m_mutex);
  m_events.push_back(id);
  return com::S_OK;
}

std::vector<com::DISPID> OrvaneSink::Events() const {
  std::lock_guard lock(m_mutex);
  return m_events;
}

std::vector<SHORT> OrvaneSink::Keys() const {
  std::lock_guard lock(m_mutex);
  return m_keys;
}

void OrvaneSink::ReplaceKeyWith(SHORT key) {
  std::lock_guard lock(m_mutex);
  m_replaceWith = key;
}

namespace {

com::Ptr<com::IConnectionPoint> EventPoint(com::IUnknown* control) {
  com::Ptr<com::IConnectionPointContainer> container;
  control->QueryInterface(com::IID_IConnectionPointContainer, container.PutVoid());
  com::Ptr<com::IConnectionPoint> point;
  // Without a container the point stays empty, and Connect and Disconnect then return
  // E_NOINTERFACE.
  if (container) container->FindConnectionPoint(orvane::kIidIOrvaneXEvents, point.Put());
  return point;
}

}  // namespace

DWORD Connect(com::IUnknown* control, com::IUnknown* sink, HRESULT* hr) {
  com::Ptr<com::IConnectionPoint> point = EventPoint(control);
  // Stays 0 when there is no connection point.
  DWORD cookie = 0;
  const HRESULT result = point ? point->Advise(sink, &cookie) : com::E_NOINTERFACE;
  if (hr != nullptr) *hr = result;
  return cookie;
}

HRESULT Disconnect(com::IUnknown* control, DWORD cookie) {
  com::Ptr<com::IConnectionPoint> point = EventPoint(control);
  return point ? point->Unadvise(cookie) : com::E_NOINTERFACE;
}

}  // namespace server_test
