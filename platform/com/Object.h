#pragma once
// Reference-counted objects. A class lists the interfaces it implements and
// gets QueryInterface, AddRef and Release, with a thread-safe count:
//
//   class Counter final : public com::Object<Counter, IDispatchImpl..., IFoo> { … };
//   com::Ptr<Counter> counter = Counter::Create(args…);
//
// Each listed base is an interface (answering its own identifier and those
// of the interfaces it derives from, named by `using Base = …`) or a helper
// that says which identifiers it answers with a static `Answers(iid)` and
// which interface it hands out with `using Primary = …`.

#include <atomic>
#include <concepts>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/com/Unknown.h"

namespace com {

namespace detail {

template <class B>
concept HasAnswers = requires(const IID& iid) {
  { B::Answers(iid) } -> std::same_as<bool>;
};

template <class I>
bool AnswersChain(const IID& iid) {
  if (iid == I::kIid) return true;
  if constexpr (requires { typename I::Base; }) {
    return AnswersChain<typename I::Base>(iid);
  } else {
    return false;
  }
}

template <class B>
bool Answers(const IID& iid) {
  if constexpr (HasAnswers<B>) {
    return B::Answers(iid);
  } else {
    return AnswersChain<B>(iid);
  }
}

template <class B>
struct PrimaryOf {
  using type = B;
};
template <class B>
requires requires {
  typename B::Primary;
}
struct PrimaryOf<B> {
  using type = typename B::Primary;
};

}  // namespace detail

template <class Derived, class... Bases>
class Object : public Bases... {
 public:
  // A new object holding one reference for the caller.
  template <class... Args>
  static Ptr<Derived> Create(Args&&... args) {
    return Ptr<Derived>::Adopt(new Derived(std::forward<Args>(args)...));
  }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // The first base answers IUnknown, so identity stays one pointer.
    if (iid == IID_IUnknown) {
      *object = FirstInterface();
    } else {
      ((*object == nullptr && detail::Answers<Bases>(iid)
            ? (*object =
                   static_cast<typename detail::PrimaryOf<Bases>::type*>(static_cast<Bases*>(this)))
            : nullptr),
       ...);
    }
    if (*object == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

  ULONG AddRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }

  ULONG Release() override {
    const ULONG left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

 protected:
  Object() = default;
  virtual ~Object() = default;

 private:
  void* FirstInterface() {
    using First = std::tuple_element_t<0, std::tuple<Bases...>>;
    return static_cast<typename detail::PrimaryOf<First>::type*>(static_cast<First*>(this));
  }

  std::atomic<ULONG> m_refs{1};
};

}  // namespace com
