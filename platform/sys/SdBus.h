#pragma once
// Owning handles for sd-bus objects: a connection, a message, a slot and the
// malloc'd texts sd-bus hands out are each released exactly once, by the
// handle, on every path out of the code that holds them.
//
//   sys::SdBusMessage reply;
//   if (sd_bus_call_method(bus, ..., sys::Out(reply), "") < 0) return;
//   sd_bus_message_read(reply.get(), ...);

#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace sys {

struct SdBusClose {
  // Sends what is queued, then closes: a caller's last messages still go.
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct SdBusMessageUnref {
  void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
struct SdBusSlotUnref {
  // Dropping a slot removes its match or cancels its pending call.
  void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
// NOLINTBEGIN(cppcoreguidelines-no-malloc): sd-bus hands out malloc'd texts
struct SdFree {
  void operator()(char* text) const { std::free(text); }
  void operator()(char** strv) const {
    for (char** s = strv; *s != nullptr; ++s) std::free(*s);
    std::free(strv);
  }
};
// NOLINTEND(cppcoreguidelines-no-malloc)

using SdBus = std::unique_ptr<sd_bus, SdBusClose>;
using SdBusMessage = std::unique_ptr<sd_bus_message, SdBusMessageUnref>;
using SdBusSlot = std::unique_ptr<sd_bus_slot, SdBusSlotUnref>;
using SdText = std::unique_ptr<char, SdFree>;     // from sd_bus_get_property_string …
using SdStrv = std::unique_ptr<char*[], SdFree>;  // from sd_bus_message_read_strv

// Hands a C call's out-parameter to a handle: the handle owns what the call
// stored there once the full expression around Out(...) has ended, and not
// before: use the handle in a statement of its own after the call.
template <typename Handle>
class Out {
 public:
  explicit Out(Handle& owner) : m_owner(owner) {}
  ~Out() { m_owner.reset(m_raw); }
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;
  // NOLINTNEXTLINE(google-explicit-constructor): stands where the C call wants T**
  operator typename Handle::pointer *() { return &m_raw; }

 private:
  Handle& m_owner;
  typename Handle::pointer m_raw = nullptr;
};

// Wakes a thread that sleeps in WaitForBus, from any thread.
class BusWake {
 public:
  BusWake();  // Ready() is false when no eventfd could be made
  ~BusWake();
  BusWake(const BusWake&) = delete;
  BusWake& operator=(const BusWake&) = delete;

  bool Ready() const { return m_fd >= 0; }
  void Wake() const;

 private:
  friend int WaitForBus(sd_bus* bus, const BusWake* wake);
  int m_fd = -1;
};

// Sleeps until `bus` has something to process, its next time-out is due or
// `wake` (may be null) was woken; it never times out on its own, so an idle
// bus costs nothing. A null `bus` (one that was lost) waits for `wake`
// alone. 1 when `wake` woke it (the wake is used up), 0 for the bus, a
// negative errno when the wait failed.
int WaitForBus(sd_bus* bus, const BusWake* wake);

}  // namespace sys
