#pragma once
// What the control's tests share: pictures made the way clients make them,
// a client's event sink for IOrvaneXEvents, and calls by dispatch id.

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/Com.h"
#include "server/internal/OrvaneXIds.h"

namespace server_test {

// A picture object owning a new one-bit bitmap of the given size, white but
// for the `black` pixels; as a client's canvas hand-off makes it.
com::Ptr<com::IDispatch> MonoPicture(int width, int height,
                                     const std::vector<std::pair<int, int>>& black);

// SetBitmap by dispatch id; the result code and, on failure, the
// description into *error.
HRESULT CallSetBitmap(com::IDispatch* control, com::IDispatch* picture,
                      std::string* error = nullptr);

// A client's sink: records every event's dispatch id, and the Key of every
// OnKeyPress; may write another value into Key.
class OrvaneSink final : public com::Object<OrvaneSink, com::DispatchImpl<OrvaneSink>> {
 public:
  static const com::InterfaceDesc& Interface();

  HRESULT OnActivate() { return Record(orvane::kEventOnActivate); }
  HRESULT OnClick() { return Record(orvane::kEventOnClick); }
  HRESULT OnCreate() { return Record(orvane::kEventOnCreate); }
  HRESULT OnDblClick() { return Record(orvane::kEventOnDblClick); }
  HRESULT OnDestroy() { return Record(orvane::kEventOnDestroy); }
  HRESULT OnDeactivate() { return Record(orvane::kEventOnDeactivate); }
  HRESULT OnPaint() { return Record(orvane::kEventOnPaint); }
  HRESULT OnKeyPress(SHORT* key);

  std::vector<com::DISPID> Events() const;
  std::vector<SHORT> Keys() const;
  void ReplaceKeyWith(SHORT key);

 private:
  HRESULT Record(com::DISPID id);

  mutable std::mutex m_mutex;
  std::vector<com::DISPID> m_events;
  std::vector<SHORT> m_keys;
  std::optional<SHORT> m_replaceWith;
};

// Advise on the control's IOrvaneXEvents point; the cookie (0 on failure)
// and the result code into *hr.
DWORD Connect(com::IUnknown* control, com::IUnknown* sink, HRESULT* hr = nullptr);
HRESULT Disconnect(com::IUnknown* control, DWORD cookie);

}  // namespace server_test
