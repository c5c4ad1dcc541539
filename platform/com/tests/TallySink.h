#pragma once
// A client's event sink for the tally's events, declared the way a client
// of the suite declares one: a table with the one event it handles.

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/com/tests/tally/Tally.h"

namespace tally {

class TallySink final : public com::Object<TallySink, com::DispatchImpl<TallySink>> {
 public:
  static const com::InterfaceDesc& Interface() {
    static const com::InterfaceDesc desc{
        kIidTallyEvents,
        "ITallyEvents",
        "",
        com::InterfaceKind::kDispinterface,
        com::kInterfaceDispatchable,
        {com::Method<&TallySink::OnKeyPress>(kOnKeyPress, "OnKeyPress", {"Key"})}};
    return desc;
  }

  HRESULT OnKeyPress(SHORT* key) {
    std::lock_guard lock(m_mutex);
    m_keys.push_back(*key);
    if (m_replaceWith) *key = *m_replaceWith;
    return com::S_OK;
  }

  std::vector<SHORT> Keys() const {
    std::lock_guard lock(m_mutex);
    return m_keys;
  }
  void ReplaceWith(SHORT key) { m_replaceWith = key; }

 private:
  mutable std::mutex m_mutex;
  std::vector<SHORT> m_keys;
  std::optional<SHORT> m_replaceWith;
};

// Connects `sink` to the tally's event point; the cookie, or 0.
inline DWORD Connect(com::IUnknown* tally, com::IUnknown* sink, HRESULT* hr = nullptr) {
  com::Ptr<com::IConnectionPointContainer> container;
  tally->QueryInterface(com::IID_IConnectionPointContainer, container.PutVoid());
  com::Ptr<com::IConnectionPoint> point;
  if (container) container->FindConnectionPoint(kIidTallyEvents, point.Put());
  DWORD cookie = 0;
  const HRESULT result = point ? point->Advise(sink, &cookie) : com::E_NOINTERFACE;
  if (hr != nullptr) *hr = result;
  return cookie;
}

inline HRESULT Disconnect(com::IUnknown* tally, DWORD cookie) {
  com::Ptr<com::IConnectionPointContainer> container;
  tally->QueryInterface(com::IID_IConnectionPointContainer, container.PutVoid());
  com::Ptr<com::IConnectionPoint> point;
  container->FindConnectionPoint(kIidTallyEvents, point.Put());
  return point->Unadvise(cookie);
}

}  // namespace tally
