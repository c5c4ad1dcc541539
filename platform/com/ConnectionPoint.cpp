#include "platform/com/ConnectionPoint.h"

#include <algorithm>

namespace com {

ConnectionPoint::ConnectionPoint(IConnectionPointContainer& container, const IID& eventIid,
                                 std::size_t maxSinks)
    : m_container(container), m_eventIid(eventIid), m_maxSinks(maxSinks) {}

ConnectionPoint::~ConnectionPoint() {
  for (const Connection& connection : m_connections) connection.sink->Release();
}

HRESULT ConnectionPoint::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (iid != IID_IConnectionPoint && iid != IID_IUnknown) return E_NOINTERFACE;
  *object = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

// The point lives inside its control, so it counts on the control.
ULONG ConnectionPoint::AddRef() {
  return m_container.AddRef();
}
ULONG ConnectionPoint::Release() {
  return m_container.Release();
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (iid == nullptr) return E_POINTER;
  *iid = m_eventIid;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (container == nullptr) return E_POINTER;
  m_container.AddRef();
  *container = &m_container;
  return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (cookie == nullptr) return E_POINTER;
  *cookie = 0;
  if (sink == nullptr) return E_POINTER;
  // The sink answers the event interface; events reach it through Invoke.
  void* events = nullptr;
  if (FAILED(sink->QueryInterface(m_eventIid, &events)) || events == nullptr) {
    return CONNECT_E_CANNOTCONNECT;
  }
  std::lock_guard lock(m_mutex);
  if (m_connections.size() >= m_maxSinks) {
    static_cast<IDispatch*>(events)->Release();
    return CONNECT_E_ADVISELIMIT;
  }
  *cookie = m_nextCookie++;
  if (m_nextCookie == 0) m_nextCookie = 1;  // 0 is never a cookie
  m_connections.push_back({*cookie, static_cast<IDispatch*>(events)});
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
  IDispatch* sink = nullptr;
  {
    std::lock_guard lock(m_mutex);
    const auto it = std::find_if(m_connections.begin(), m_connections.end(),
                                 [&](const Connection& c) { return c.cookie == cookie; });
    if (it == m_connections.end()) return CONNECT_E_NOCONNECTION;
    sink = it->sink;
    m_connections.erase(it);
  }
  // Released outside the lock: the sink's destructor may call back.
  sink->Release();
  return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections) {
  if (connections != nullptr) *connections = nullptr;
  return E_NOTIMPL;
}

bool ConnectionPoint::HasSink() const {
  std::lock_guard lock(m_mutex);
  return !m_connections.empty();
}

HRESULT ConnectionPoint::RaiseArgs(DISPID id, Variant* args, std::size_t count) {
  // Step 1: take a reference to each sink under the lock, so a sink that
  // leaves meanwhile stays alive until its event has returned.
  std::vector<IDispatch*> sinks;
  {
    std::lock_guard lock(m_mutex);
    sinks.reserve(m_connections.size());
    for (const Connection& connection : m_connections) {
      connection.sink->AddRef();
      sinks.push_back(connection.sink);
    }
  }
  if (sinks.empty()) return S_OK;

  // Step 2: arguments go last one first, as Invoke expects them.
  std::vector<VARIANT> reversed(count);
  for (std::size_t i = 0; i < count; ++i) reversed[count - 1 - i] = args[i].Get();
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(count), 0};

  // Step 3: call each sink without holding the lock; a sink may unadvise
  // from inside its handler.
  HRESULT hr = S_OK;
  for (IDispatch* sink : sinks) {
    hr = sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                      nullptr);
    sink->Release();
  }
  return hr;
}

HRESULT ConnectionPointContainerImpl::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points != nullptr) *points = nullptr;
  return E_NOTIMPL;
}

HRESULT ConnectionPointContainerImpl::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (point == nullptr) return E_POINTER;
  *point = nullptr;
  for (ConnectionPoint* candidate : m_points) {
    if (candidate->EventIid() == iid) {
      candidate->AddRef();
      *point = candidate;
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

}  // namespace com
