/*
 * Follows one MPRIS media player on the user session bus and keeps its state for another thread to
 * read. A BusThread owns the sd-bus connection and its own thread. That thread lists the players
 * at start, queues the signals its match rules catch, and applies name changes, property changes
 * and seeks to a map of players. It also carries out commands posted from outside. After each
 * round of work it publishes a snapshot of the followed player under a mutex. Current and Followed
 * read only that snapshot, with the position carried forward from the time of the last report.
 */
#include "hosts/player/internal/MprisSource.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "hosts/player/internal/MprisMessages.h"
#include "hosts/player/internal/MprisTrack.h"
#include "platform/sys/SdBus.h"
#include "plugins/sonvirahelper/PlayerQueries.h"

namespace player {
namespace {

using Clock = std::chrono::steady_clock;

// A bus name is a player only when it starts with this prefix and is longer than it. The text
// after the prefix is what a given name is matched against.
constexpr std::string_view kPrefix = "org.mpris.MediaPlayer2.";
constexpr char kObject[] = "/org/mpris/MediaPlayer2";
constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";
constexpr char kTrackListInterface[] = "org.mpris.MediaPlayer2.TrackList";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kBusName[] = "org.freedesktop.DBus";
constexpr char kBusPath[] = "/org/freedesktop/DBus";
// A player that has not answered a call within this time is passed over
// for that call; only the bus thread waits for it.
constexpr std::uint64_t kCallTimeoutUs = 500000;
// Five seconds, in the microseconds that MPRIS positions use.
constexpr std::int64_t kSeekStepUs = 5000000;

// Players appearing and going, their property changes, and their seeks.
constexpr const char* kMatches[] = {
    "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
    "member='NameOwnerChanged',arg0namespace='org.mpris.MediaPlayer2'",
    "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
    "path='/org/mpris/MediaPlayer2',arg0='org.mpris.MediaPlayer2.Player'",
    "type='signal',interface='org.mpris.MediaPlayer2.Player',member='Seeked',"
    "path='/org/mpris/MediaPlayer2'",
};

bool IsPlayerName(std::string_view name) {
  return name.size() > kPrefix.size() && name.substr(0, kPrefix.size()) == kPrefix;
}

// A player as the bus thread knows it.
struct Player {
  std::string owner;  // its unique name: the sender of its signals, the target of our calls
  std::string status;
  std::optional<Track> track;
  // The current track's place in the player's track list, as TrackIndex finds it.
  int index = 0;
  double rate = 1.0;
  // Stays empty until the player reports it; the first volume press reads it.
  std::optional<double> volume;
  long long positionUs = 0;  // at `stamp`
  Clock::time_point stamp = Clock::now();

  bool Playing() const { return status == "Playing"; }
  // The position carried forward from the last one the player reported.
  long long PositionAt(Clock::time_point now) const {
    if (!Playing()) return positionUs;
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - stamp);
    return positionUs + static_cast<long long>(static_cast<double>(elapsed.count()) * rate);
  }
  // Must run before rate or status change, so that the time already passed counts under the old
  // values.
  void Rebase(Clock::time_point now) {
    positionUs = PositionAt(now);
    stamp = now;
  }
};

// The followed player as the query thread reads it.
struct Shown {
  std::string name;
  PlayerState state;  // all but the position
  Player player;      // its position, rate and status
};

}  // namespace

class MprisSource::BusThread {
 public:
  // When the wake or the bus fails, no thread starts, Connected is false and Current returns an
  // empty snapshot.
  explicit BusThread(std::string name) : m_name(std::move(name)) {
    if (!m_wake.Ready() || sd_bus_open_user(sys::Out(m_bus)) < 0) {
      m_bus.reset();
      return;
    }
    sd_bus_set_method_call_timeout(m_bus.get(), kCallTimeoutUs);
    m_thread = std::thread([this] { Run(); });
  }

  // m_quit is set under the mutex and then the wake is fired, so a loop blocked in WaitForBus sees
  // it on its next round.
  ~BusThread() {
    if (m_thread.joinable()) {
      {
        std::lock_guard lock(m_mutex);
        m_quit = true;
      }
      m_wake.Wake();
      m_thread.join();
    }
  }

  BusThread(const BusThread&) = delete;
  BusThread& operator=(const BusThread&) = delete;

  bool Connected() const { return m_bus != nullptr; }

  // The position is computed at the moment of the call and turned from microseconds into
  // milliseconds.
  PlayerState Current() const {
    std::lock_guard lock(m_mutex);
    PlayerState state = m_shown.state;
    state.positionMs = m_shown.player.PositionAt(Clock::now()) / 1000;
    return state;
  }

  std::string Followed() const {
    std::lock_guard lock(m_mutex);
    return m_shown.name;
  }

  // Commands are queued under the lock and run on the bus thread in the order they were posted.
  void Post(WPARAM command) {
    {
      std::lock_guard lock(m_mutex);
      m_commands.push_back(command);
    }
    m_wake.Wake();
  }

 private:
  void Run();
  void ListPlayers();
  void HandleSignals();
  void OnOwnerChanged(sd_bus_message* m);
  void OnPropertiesChanged(const std::string& sender, sd_bus_message* m);
  void OnSeeked(const std::string& sender, sd_bus_message* m);
  void Add(const std::string& name, const std::string& owner);
  void Remove(const std::string& name);
  void Choose();
  bool Apply(Player& player, const PlayerProperties& properties);
  void ReadAll(Player& player);
  void ReadPosition(Player& player);
  int TrackIndex(const Player& player);
  void Execute(WPARAM command);
  void Send(const std::string& owner, const char* method, std::optional<std::int64_t> offset = {});
  void SetVolume(const std::string& owner, double volume);
  void Publish();

  // Only takes a reference and queues the message; HandleSignals deals with it later, outside
  // sd_bus_process.
  static int OnSignal(sd_bus_message* m, void* self, sd_bus_error* /*error*/) {
    static_cast<BusThread*>(self)->m_signals.emplace_back(sd_bus_message_ref(m));
    return 0;
  }

  // Shared with the thread that answers the queries.
  mutable std::mutex m_mutex;
  Shown m_shown;
  std::deque<WPARAM> m_commands;
  bool m_quit = false;

  // The bus thread's own.
  const std::string m_name;
  sys::BusWake m_wake;
  sys::SdBus m_bus;
  std::vector<sys::SdBusSlot> m_matches;
  std::deque<sys::SdBusMessage> m_signals;
  // Ordered by bus name, so Choose's fallback takes the alphabetically first player.
  std::map<std::string, Player> m_players;  // by bus name, in order
  std::string m_followed;
  std::thread m_thread;
};

void MprisSource::BusThread::Run() {
  // A rule that fails to be added is left out, and the signals it would catch are not seen.
  for (const char* rule : kMatches) {
    sys::SdBusSlot slot;
    if (sd_bus_add_match(m_bus.get(), sys::Out(slot), rule, &OnSignal, this) >= 0) {
      m_matches.push_back(std::move(slot));
    }
  }
  ListPlayers();
  Publish();
  bool lost = false;
  // After the loss, later rounds neither process the bus nor execute commands, but the thread
  // keeps running until it is told to quit.
  const auto lose = [&] {
    // The bus went away: an idle player from now on.
    lost = true;
    m_signals.clear();
    m_players.clear();
    m_followed.clear();
    Publish();
  };
  for (;;) {
    int processed = 0;
    // Dispatches until sd_bus_process reports nothing left (0) or an error (negative). processed
    // stays 0 once lost.
    while (!lost && (processed = sd_bus_process(m_bus.get(), nullptr)) > 0) {
    }
    if (processed < 0) lose();
    bool worked = !m_signals.empty();
    HandleSignals();
    std::deque<WPARAM> commands;
    {
      std::lock_guard lock(m_mutex);
      // Quit is checked each round, after the queued signals have been handled.
      if (m_quit) return;
      commands.swap(m_commands);
    }
    worked = worked || !commands.empty();
    for (const WPARAM command : commands) {
      if (!lost) Execute(command);
    }
    if (worked) {
      Publish();
      // Loops again without waiting, since a busy round may have left more to do.
      continue;  // the calls may have read further signals
    }
    // Once the bus is lost, no bus is passed, and a failed wait only counts as a loss the first
    // time.
    if (sys::WaitForBus(lost ? nullptr : m_bus.get(), &m_wake) < 0 && !lost) lose();
  }
}

// ListNames gives well-known names; GetNameOwner turns each player name into the unique name that
// signals come from. A player whose call fails is skipped.
void MprisSource::BusThread::ListPlayers() {
  sys::SdBusMessage reply;
  if (sd_bus_call_method(m_bus.get(), kBusName, kBusPath, kBusName, "ListNames", nullptr,
                         sys::Out(reply), "") < 0) {
    return;
  }
  sys::SdStrv names;
  if (sd_bus_message_read_strv(reply.get(), sys::Out(names)) < 0) return;
  for (char** n = names.get(); n != nullptr && *n != nullptr; ++n) {
    if (!IsPlayerName(*n)) continue;
    sys::SdBusMessage ownerReply;
    if (sd_bus_call_method(m_bus.get(), kBusName, kBusPath, kBusName, "GetNameOwner", nullptr,
                           sys::Out(ownerReply), "s", *n) < 0) {
      continue;
    }
    const char* owner = nullptr;
    if (sd_bus_message_read(ownerReply.get(), "s", &owner) >= 0 && owner != nullptr) {
      Add(*n, owner);
    }
  }
  Choose();
}

void MprisSource::BusThread::HandleSignals() {
  while (!m_signals.empty()) {
    const sys::SdBusMessage m = std::move(m_signals.front());
    m_signals.pop_front();
    const char* member = sd_bus_message_get_member(m.get());
    const char* sender = sd_bus_message_get_sender(m.get());
    if (member == nullptr || sender == nullptr) continue;
    const std::string_view kind = member;
    if (kind == "NameOwnerChanged") {
      OnOwnerChanged(m.get());
    } else if (kind == "PropertiesChanged") {
      OnPropertiesChanged(sender, m.get());
    } else if (kind == "Seeked") {
      OnSeeked(sender, m.get());
    }
  }
}

// An empty old owner means the name is new, and an empty new owner means it is gone. A handover
// does both, which resets that player's entry.
void MprisSource::BusThread::OnOwnerChanged(sd_bus_message* m) {
  const char* name = nullptr;
  const char* before = nullptr;
  const char* after = nullptr;
  if (sd_bus_message_read(m, "sss", &name, &before, &after) < 0 || name == nullptr ||
      before == nullptr || after == nullptr || !IsPlayerName(name)) {
    return;
  }
  if (*before != '\0') Remove(name);
  if (*after != '\0') {
    Add(name, after);
    // A newcomer is followed when nothing is, or when it plays at once.
    const Player& player = m_players[name];
    // With a name given, only the exact match is followed. For example, "vlc" matches
    // "org.mpris.MediaPlayer2.vlc".
    const bool wanted = m_name.empty() ? m_followed.empty() || player.Playing()
                                       : std::string_view(name).substr(kPrefix.size()) == m_name;
    if (wanted) m_followed = name;
  }
}

// The signal body is the interface name, the changed a{sv} and the list of invalidated property
// names.
void MprisSource::BusThread::OnPropertiesChanged(const std::string& sender, sd_bus_message* m) {
  const char* interface = nullptr;
  if (sd_bus_message_read(m, "s", &interface) < 0 || interface == nullptr ||
      std::string_view(interface) != kPlayerInterface) {
    return;
  }
  PlayerProperties properties;
  if (!ReadProperties(m, &properties)) return;
  sys::SdStrv invalidated;
  const bool named = sd_bus_message_read_strv(m, sys::Out(invalidated)) >= 0;
  // Properties named without their values are read anew.
  const bool reread = named && invalidated != nullptr && invalidated[0] != nullptr;
  for (auto& [name, player] : m_players) {
    // Signals carry the unique sender, so every player name owned by that sender is updated.
    if (player.owner != sender) continue;
    const bool started = Apply(player, properties);
    if (reread) ReadAll(player);
    // A player that starts playing is followed from now on; one that
    // pauses or stops stays followed until then.
    if (m_name.empty() && (started || (reread && player.Playing() && m_followed != name))) {
      m_followed = name;
    }
  }
}

void MprisSource::BusThread::OnSeeked(const std::string& sender, sd_bus_message* m) {
  std::int64_t position = 0;
  if (sd_bus_message_read(m, "x", &position) < 0) return;
  for (auto& [name, player] : m_players) {
    if (player.owner != sender) continue;
    // A seek sets a new base position at the time the signal is handled.
    player.positionUs = position;
    player.stamp = Clock::now();
  }
}

// A name seen again starts from a fresh entry before every property is read.
void MprisSource::BusThread::Add(const std::string& name, const std::string& owner) {
  Player& player = m_players[name];
  player = Player{};
  player.owner = owner;
  ReadAll(player);
}

void MprisSource::BusThread::Remove(const std::string& name) {
  m_players.erase(name);
  // Only losing the followed player forces a new choice.
  if (name == m_followed) Choose();
}

// With a name given, that player is followed or else none is. Otherwise the first playing player
// in name order is followed, and failing that the first one in the map.
void MprisSource::BusThread::Choose() {
  m_followed.clear();
  if (!m_name.empty()) {
    const std::string wanted = std::string(kPrefix) + m_name;
    if (m_players.count(wanted) != 0) m_followed = wanted;
    return;
  }
  for (const auto& [name, player] : m_players) {
    if (player.Playing()) {
      m_followed = name;
      return;
    }
  }
  if (!m_players.empty()) m_followed = m_players.begin()->first;
}

// True when the player started playing.
bool MprisSource::BusThread::Apply(Player& player, const PlayerProperties& properties) {
  const Clock::time_point now = Clock::now();
  bool reread = false;
  bool started = false;
  if (properties.rate && *properties.rate != player.rate) {
    player.Rebase(now);
    player.rate = *properties.rate;
  }
  if (properties.status && *properties.status != player.status) {
    player.Rebase(now);
    const bool wasPlaying = player.Playing();
    player.status = *properties.status;
    started = !wasPlaying && player.Playing();
    reread = true;
  }
  if (properties.track) {
    // A change is recognised by track id or URL, so a metadata update for the same track does not
    // query the index again.
    const bool changed = !player.track || player.track->trackId != properties.track->trackId ||
                         player.track->url != properties.track->url;
    player.track = *properties.track;
    if (changed) {
      player.index = TrackIndex(player);
      reread = true;
    }
  }
  if (properties.volume) player.volume = *properties.volume;
  // A reported position wins. Otherwise, after a status or track change, the position is read from
  // the player.
  if (properties.positionUs) {
    player.positionUs = *properties.positionUs;
    player.stamp = now;
  } else if (reread) {
    ReadPosition(player);
  }
  return started;
}

// A failed call leaves the player as it was. Apply may go on to make further calls for the index
// and the position, each bounded by kCallTimeoutUs.
void MprisSource::BusThread::ReadAll(Player& player) {
  sys::SdBusMessage reply;
  if (sd_bus_call_method(m_bus.get(), player.owner.c_str(), kObject, kProperties, "GetAll", nullptr,
                         sys::Out(reply), "s", kPlayerInterface) < 0) {
    return;
  }
  PlayerProperties properties;
  ReadProperties(reply.get(), &properties);
  Apply(player, properties);
}

void MprisSource::BusThread::ReadPosition(Player& player) {
  std::int64_t position = 0;
  if (sd_bus_get_property_trivial(m_bus.get(), player.owner.c_str(), kObject, kPlayerInterface,
                                  "Position", nullptr, 'x', &position) >= 0) {
    player.positionUs = position;
    player.stamp = Clock::now();
  }
}

// The index of the current track in the player's track list; 0 without one.
int MprisSource::BusThread::TrackIndex(const Player& player) {
  if (!player.track || player.track->trackId.empty()) return 0;
  sys::SdBusMessage reply;
  if (sd_bus_call_method(m_bus.get(), player.owner.c_str(), kObject, kProperties, "Get", nullptr,
                         sys::Out(reply), "ss", kTrackListInterface, "Tracks") < 0) {
    return 0;
  }
  int index = 0;
  if (sd_bus_message_enter_container(reply.get(), 'v', "ao") > 0 &&
      sd_bus_message_enter_container(reply.get(), 'a', "o") > 0) {
    const char* path = nullptr;
    while (sd_bus_message_read_basic(reply.get(), 'o', &path) > 0) {
      // For example, an id matching the third path gives 2.
      if (path != nullptr && player.track->trackId == path) return index;
      ++index;
    }
  }
  return 0;
}

// Does nothing when no player is followed.
void MprisSource::BusThread::Execute(WPARAM command) {
  const auto it = m_players.find(m_followed);
  if (it == m_players.end()) return;
  Player& player = it->second;
  switch (command) {
    case sonvira::kCommandPrevious:
      Send(player.owner, "Previous");
      break;
    case sonvira::kCommandPlay:
      Send(player.owner, "Play");
      break;
    case sonvira::kCommandPause:
      Send(player.owner, "Pause");
      break;
    case sonvira::kCommandStop:
      Send(player.owner, "Stop");
      break;
    case sonvira::kCommandNext:
      Send(player.owner, "Next");
      break;
    case sonvira::kCommandFastForward:
      Send(player.owner, "Seek", kSeekStepUs);
      break;
    case sonvira::kCommandRewind:
      Send(player.owner, "Seek", -kSeekStepUs);
      break;
    case sonvira::kCommandVolumeUp:
    case sonvira::kCommandVolumeDown: {
      // The volume is read from the player only when it is not yet known.
      if (!player.volume) {
        double volume = 0;
        if (sd_bus_get_property_trivial(m_bus.get(), player.owner.c_str(), kObject,
                                        kPlayerInterface, "Volume", nullptr, 'd', &volume) < 0) {
          return;
        }
        player.volume = volume;
      }
      const double volume = SteppedVolume(*player.volume, command == sonvira::kCommandVolumeUp);
      // A call is sent only when the step changes the value.
      if (volume != *player.volume) SetVolume(player.owner, volume);
      // Presses that follow before the player reports it build on it.
      player.volume = volume;
      break;
    }
    default:
      break;
  }
}

// A call whose answer nobody waits for: a player that does not answer
// holds up nothing.
void MprisSource::BusThread::Send(const std::string& owner, const char* method,
                                  std::optional<std::int64_t> offset) {
  sys::SdBusMessage call;
  if (sd_bus_message_new_method_call(m_bus.get(), sys::Out(call), owner.c_str(), kObject,
                                     kPlayerInterface, method) < 0) {
    return;
  }
  if (offset && sd_bus_message_append(call.get(), "x", *offset) < 0) return;
  sd_bus_message_set_expect_reply(call.get(), 0);
  sd_bus_send(m_bus.get(), call.get(), nullptr);
}

// Properties.Set takes the interface, the property name and a variant holding the double.
void MprisSource::BusThread::SetVolume(const std::string& owner, double volume) {
  sys::SdBusMessage call;
  if (sd_bus_message_new_method_call(m_bus.get(), sys::Out(call), owner.c_str(), kObject,
                                     kProperties, "Set") < 0) {
    return;
  }
  if (sd_bus_message_append(call.get(), "ssv", kPlayerInterface, "Volume", "d", volume) < 0) {
    return;
  }
  sd_bus_message_set_expect_reply(call.get(), 0);
  sd_bus_send(m_bus.get(), call.get(), nullptr);
}

// The snapshot is built outside the lock and swapped in under it, so readers wait only for the
// swap. An empty snapshot is published when nothing is followed.
void MprisSource::BusThread::Publish() {
  Shown shown;
  const auto it = m_players.find(m_followed);
  if (it != m_players.end()) {
    shown.name = it->first;
    shown.player = it->second;
    if (const std::optional<Track>& track = it->second.track) {
      const TrackAnswers answers = AnswersFor(*track);
      shown.state.fileName = answers.fileName;
      shown.state.title = answers.title;
      shown.state.length = answers.length;
      // Rates are reported in thousands: for example, 44100 becomes 44 and 320000 becomes 320.
      shown.state.sampleRate = static_cast<int>(track->sampleRate / 1000);
      shown.state.bitRate = static_cast<int>(track->bitRate / 1000);
      // Channels default to 2 when none or zero is reported.
      shown.state.channels = track->channels > 0 ? static_cast<int>(track->channels) : 2;
      shown.state.index = it->second.index;
    }
  }
  std::lock_guard lock(m_mutex);
  m_shown = std::move(shown);
}

// An empty name means any player may be followed.
MprisSource::MprisSource(std::string name) : m_bus(std::make_unique<BusThread>(std::move(name))) {}

MprisSource::~MprisSource() = default;

PlayerState MprisSource::Current() {
  return m_bus->Current();
}

void MprisSource::Command(WPARAM command) {
  m_bus->Post(command);
}

bool MprisSource::Connected() const {
  return m_bus->Connected();
}

std::string MprisSource::Followed() const {
  return m_bus->Followed();
}

}  // namespace player
