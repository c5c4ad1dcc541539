#pragma once
// The root of every component interface, and a smart pointer that keeps one
// reference. Interfaces are abstract classes whose first three virtual
// operations are those of IUnknown; each names its identifier as `kIid`.

#include <cstddef>
#include <utility>

#include "platform/com/Guid.h"
#include "platform/com/Result.h"

namespace com {

struct IUnknown {
  static constexpr IID kIid = MakeGuid("{00000000-0000-0000-C000-000000000046}");

  // Gives a counted pointer to the interface `iid` in *object, or null and
  // E_NOINTERFACE. A null `object` gives E_POINTER.
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;  // objects go by Release, never by delete
};

inline constexpr IID IID_IUnknown = IUnknown::kIid;

template <class I>
constexpr const IID& IidOf() {
  return I::kIid;
}

// Holds one reference to an interface; copies add one, destruction gives
// it back.
template <class T>
class Ptr {
 public:
  Ptr() = default;
  Ptr(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  // Shares `p`: adds a reference of its own.
  explicit Ptr(T* p) : m_p(p) {
    if (m_p) m_p->AddRef();
  }
  Ptr(const Ptr& other) : Ptr(other.m_p) {}
  Ptr(Ptr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  ~Ptr() { Reset(); }
  // Copy and swap: assigning a pointer to itself adds a reference, then
  // gives one back.
  Ptr& operator=(const Ptr& other) {  // NOLINT(bugprone-unhandled-self-assignment)
    Ptr(other).Swap(*this);
    return *this;
  }
  Ptr& operator=(Ptr&& other) noexcept {
    Ptr(std::move(other)).Swap(*this);
    return *this;
  }

  // Takes over a reference the caller already owns.
  static Ptr Adopt(T* p) {
    Ptr result;
    result.m_p = p;
    return result;
  }

  T* Get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }

  // For out-parameters: drops what is held and lends the slot.
  T** Put() {
    Reset();
    return &m_p;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

  // Gives up the reference without releasing it.
  T* Detach() { return std::exchange(m_p, nullptr); }
  void Reset() {
    if (T* p = std::exchange(m_p, nullptr)) p->Release();
  }
  void Swap(Ptr& other) noexcept { std::swap(m_p, other.m_p); }

  // The same object's interface U, or null when it has none.
  template <class U>
  Ptr<U> As() const {
    Ptr<U> result;
    if (m_p) m_p->QueryInterface(IidOf<U>(), result.PutVoid());
    return result;
  }

 private:
  T* m_p = nullptr;
};

}  // namespace com
