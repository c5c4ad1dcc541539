#pragma once
// Events: a control offers its event interface at a connection point; a
// client hands it a sink (an IDispatch answering that interface) with Advise
// and gets a cookie back for Unadvise. The control raises an event by
// calling the sinks' Invoke; with no sink connected the event is dropped.

#include <cstddef>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/com/Dispatch.h"

namespace com {

struct IConnectionPointContainer;
struct IEnumConnections;       // not offered: enumeration answers E_NOTIMPL
struct IEnumConnectionPoints;  // not offered: enumeration answers E_NOTIMPL

struct IConnectionPoint : IUnknown {
  static constexpr IID kIid = MakeGuid("{B196B286-BAB4-101A-B69C-00AA00341D07}");
  using Base = IUnknown;

  virtual HRESULT GetConnectionInterface(IID* iid) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
  // CONNECT_E_CANNOTCONNECT when `sink` lacks the event interface,
  // CONNECT_E_ADVISELIMIT when the point takes no more sinks.
  virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
  // CONNECT_E_NOCONNECTION for a cookie that names no connection.
  virtual HRESULT Unadvise(DWORD cookie) = 0;
  virtual HRESULT EnumConnections(IEnumConnections** connections) = 0;
};

struct IConnectionPointContainer : IUnknown {
  static constexpr IID kIid = MakeGuid("{B196B284-BAB4-101A-B69C-00AA00341D07}");
  using Base = IUnknown;

  virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
  // CONNECT_E_NOCONNECTION when the object raises no such events.
  virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;
};

inline constexpr IID IID_IConnectionPoint = IConnectionPoint::kIid;
inline constexpr IID IID_IConnectionPointContainer = IConnectionPointContainer::kIid;

// One event interface of a control, kept as a member of the control. Its
// references count on the control; sinks may come and go on one thread
// while another raises events.
class ConnectionPoint final : public IConnectionPoint {
 public:
  static constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

  ConnectionPoint(IConnectionPointContainer& container, const IID& eventIid,
                  std::size_t maxSinks = kUnlimited);
  ConnectionPoint(const ConnectionPoint&) = delete;
  ConnectionPoint& operator=(const ConnectionPoint&) = delete;
  ~ConnectionPoint();

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetConnectionInterface(IID* iid) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;
  HRESULT EnumConnections(IEnumConnections** connections) override;

  const IID& EventIid() const { return m_eventIid; }
  bool HasSink() const;

  // Raises event `id` with `args` in call order (a SHORT* travels by
  // reference) to every connected sink, one after the other. Returns S_OK
  // when no sink is connected, otherwise the last sink's answer.
  template <class... A>
  HRESULT Raise(DISPID id, A&&... args) {
    Variant values[sizeof...(A) + 1] = {Variant(std::forward<A>(args))..., Variant()};
    return RaiseArgs(id, values, sizeof...(A));
  }
  // The same with prepared values, `args` in call order.
  HRESULT RaiseArgs(DISPID id, Variant* args, std::size_t count);

 private:
  struct Connection {
    DWORD cookie;
    IDispatch* sink;  // one reference held
  };

  IConnectionPointContainer& m_container;
  const IID m_eventIid;
  const std::size_t m_maxSinks;
  mutable std::mutex m_mutex;
  std::vector<Connection> m_connections;
  DWORD m_nextCookie = 1;
};

// IConnectionPointContainer over the connection points a control adds in
// its constructor.
class ConnectionPointContainerImpl : public IConnectionPointContainer {
 public:
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

 protected:
  void AddConnectionPoint(ConnectionPoint& point) { m_points.push_back(&point); }

 private:
  std::vector<ConnectionPoint*> m_points;
};

}  // namespace com
