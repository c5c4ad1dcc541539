#include "server/internal/PixtorShare.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace orvane {

// One instance's key handler. Its mutex is held while a code is delivered,
// so clearing the handler under it waits for a delivery under way.
struct PixtorShare::Listener {
  std::mutex mutex;
  TIREvent handler;
};

namespace {

struct Shared {
  // Held while the component is made or destroyed; the reading thread never
  // takes it, so destroying the component may wait for that thread.
  std::mutex lifecycle;
  std::unique_ptr<TPixtor> pixtor;
  int users = 0;
  // Held only to copy or change the list of listeners.
  std::mutex listenersMutex;
  std::vector<std::shared_ptr<PixtorShare::Listener>> listeners;
};

// Never destroyed: a module's statics may go in any order at process end.
Shared& State() {
  static auto* state = new Shared;
  return *state;
}

}  // namespace

Expected<std::unique_ptr<PixtorShare>> PixtorShare::Create(TIREvent onIrCommand,
                                                           const ControllerConfigSource& config) {
  auto listener = std::make_shared<Listener>();
  listener->handler = std::move(onIrCommand);
  Shared& shared = State();
  std::lock_guard lifecycle(shared.lifecycle);
  if (!shared.pixtor) {
    auto made = TPixtor::Create(config());
    if (!made) {
      return Expected<std::unique_ptr<PixtorShare>>::Failure(made.Error());
    }
    shared.pixtor = std::move(*made);
    // Every code goes to every instance, in the order received.
    shared.pixtor->SetOnIrCommand([&shared](BYTE RemoteType, BYTE RemoteKey, bool Toggle) {
      std::vector<std::shared_ptr<Listener>> listeners;
      {
        std::lock_guard lock(shared.listenersMutex);
        listeners = shared.listeners;
      }
      for (const auto& listener : listeners) {
        std::lock_guard lock(listener->mutex);
        if (listener->handler) listener->handler(RemoteType, RemoteKey, Toggle);
      }
    });
  }
  ++shared.users;
  {
    std::lock_guard lock(shared.listenersMutex);
    shared.listeners.push_back(listener);
  }
  return std::unique_ptr<PixtorShare>(new PixtorShare(*shared.pixtor, std::move(listener)));
}

PixtorShare::PixtorShare(TPixtor& pixtor, std::shared_ptr<Listener> listener)
    : m_pixtor(&pixtor), m_listener(std::move(listener)) {}

PixtorShare::~PixtorShare() {
  Shared& shared = State();
  std::lock_guard lifecycle(shared.lifecycle);
  {
    std::lock_guard lock(shared.listenersMutex);
    std::erase(shared.listeners, m_listener);
  }
  {
    // Waits for a delivery to this instance that is under way.
    std::lock_guard lock(m_listener->mutex);
    m_listener->handler = nullptr;
  }
  if (--shared.users == 0) shared.pixtor.reset();
}

int PixtorShare::Users() {
  Shared& shared = State();
  std::lock_guard lifecycle(shared.lifecycle);
  return shared.users;
}

}  // namespace orvane
