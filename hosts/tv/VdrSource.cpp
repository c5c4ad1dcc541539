#include "hosts/tv/internal/VdrSource.h"

#include <algorithm>
#include <ctime>
#include <utility>

namespace tvhost {
namespace {

using namespace std::chrono_literals;

// A snapshot is refreshed at most once in this time.
constexpr auto kFreshFor = 1s;
// A key that cannot be sent within this time of its press is dropped: the
// person holding the remote has moved on.
constexpr auto kKeyTurnLimit = 2s;
// Reads closer together than this belong to one refresh of the screen.
constexpr auto kBurstGap = 500ms;
// Refreshes a steady pace of reads may plan for: the plug-in's 3 s, and
// hosts that refresh less often; closer than a second is no pace to plan.
constexpr auto kShortestPace = 1s;
constexpr auto kLongestPace = 60s;
// How long before the next refresh of the screen the thread asks VDR.
constexpr auto kAhead = 500ms;

}  // namespace

VdrSource::VdrSource(std::string host, int port, std::FILE* messages, Clock clock)
    : m_client(std::move(host), port),
      m_messages(messages),
      m_clock(clock ? std::move(clock)
                    : Clock([] { return static_cast<long long>(std::time(nullptr)); })),
      m_thread([this] { Run(); }) {}

VdrSource::~VdrSource() {
  {
    const std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  m_client.Cancel();
  m_thread.join();
}

bool VdrSource::Read(TvState* state) {
  const std::lock_guard lock(m_mutex);
  const Time now = std::chrono::steady_clock::now();
  bool wake = false;
  if (!m_burstAt || now - m_lastReadAt > kBurstGap) {
    if (m_burstAt) {
      const auto pace = now - *m_burstAt;
      m_pace = pace >= kShortestPace && pace <= kLongestPace ? std::optional(pace) : std::nullopt;
    }
    m_burstAt = now;
    m_refreshedAhead = false;
    wake = m_pace.has_value();  // the thread plans the next refresh
  }
  m_lastReadAt = now;
  *state = m_snapshot;
  if (!m_refreshing && !m_refreshWanted && (m_outdated || now - m_refreshedAt >= kFreshFor)) {
    m_refreshWanted = true;
    wake = true;
  }
  if (wake) m_wake.notify_one();
  return true;
}

void VdrSource::Act(int action) {
  const auto key = HitkKeyOf(action);
  if (!key) return;
  const std::lock_guard lock(m_mutex);
  // A repeat behind the same key still waiting goes with it.
  if (!m_keys.empty() && m_keys.back().key == *key) return;
  m_keys.push_back({std::string(*key), std::chrono::steady_clock::now()});
  m_wake.notify_one();
}

std::optional<VdrSource::Time> VdrSource::PlannedRefresh() const {
  if (!m_pace || !m_burstAt || m_refreshedAhead) return std::nullopt;
  return std::max(*m_burstAt + *m_pace - kAhead, m_refreshedAt + kFreshFor);
}

void VdrSource::Run() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    while (!m_stopping && m_keys.empty() && !m_refreshWanted) {
      const auto planned = PlannedRefresh();
      if (!planned) {
        m_wake.wait(lock);
      } else if (std::chrono::steady_clock::now() >= *planned) {
        m_refreshWanted = true;
        m_refreshedAhead = true;
      } else {
        m_wake.wait_until(lock, *planned);
      }
    }
    if (m_stopping) return;
    const bool refresh = m_refreshWanted;
    m_refreshWanted = false;
    m_refreshing = refresh;
    lock.unlock();
    Talk(refresh);
    lock.lock();
  }
}

std::optional<std::string> VdrSource::NextKey() {
  const std::lock_guard lock(m_mutex);
  const Time now = std::chrono::steady_clock::now();
  while (!m_keys.empty() && now - m_keys.front().pressed > kKeyTurnLimit) m_keys.pop_front();
  if (m_keys.empty() || m_stopping) return std::nullopt;
  std::string key = std::move(m_keys.front().key);
  m_keys.pop_front();
  return key;
}

void VdrSource::Talk(bool refresh) {
  SvdrpClient::Conversation conversation(m_client);
  const bool open = conversation.Open();
  bool reached = open;
  bool sent = false;
  TvState fresh;  // idle until VDR says otherwise
  if (open) {
    Reached();
    // Keys first, between the steps of a refresh too: a refresh of a slow
    // VDR must not make them late.
    enum class Step { kChannel, kEvent, kDone } step = refresh ? Step::kChannel : Step::kDone;
    for (;;) {
      if (const auto key = NextKey()) {
        if (!conversation.Ask("HITK " + *key)) {
          reached = false;
          break;
        }
        sent = true;
      } else if (step == Step::kChannel) {
        const auto channel = conversation.Ask("CHAN");
        if (!channel) {
          reached = false;
          break;
        }
        const auto number =
            channel->back().code == 250 ? ParseChannelNumber(channel->back().text) : std::nullopt;
        fresh.channelNumber = number.value_or(0);
        step = number ? Step::kEvent : Step::kDone;
      } else if (step == Step::kEvent) {
        step = Step::kDone;
        const auto epg = conversation.Ask("LSTE " + std::to_string(fresh.channelNumber) + " now");
        if (!epg) {
          reached = false;
          break;
        }
        if (const auto event = ParseNowEvent(*epg)) {
          fresh.values["#TV.Now.title"] = event->title;
          fresh.values["#TV.Now.Percentage"] = std::to_string(ProgressPercent(*event, m_clock()));
        }
      } else {
        break;
      }
    }
  }
  std::unique_lock lock(m_mutex);
  if (!open) m_keys.clear();  // lost, as a key is when nobody listens
  if (refresh) {
    m_snapshot = std::move(fresh);
    m_refreshing = false;
    m_outdated = false;
    m_refreshedAt = std::chrono::steady_clock::now();
  }
  if (sent) {
    // A key may have changed the channel: the next read asks again, and a
    // refresh planned ahead of it is planned anew.
    m_outdated = true;
    m_refreshedAhead = false;
  }
  const bool stopping = m_stopping;
  lock.unlock();
  if (!reached && !stopping) Unreached();
}

void VdrSource::Reached() {
  if (m_saidUnreachable && m_messages != nullptr) {
    std::fprintf(m_messages, "varnex-tv: VDR at %s answers again\n", m_client.Address().c_str());
    std::fflush(m_messages);
  }
  m_saidUnreachable = false;
}

void VdrSource::Unreached() {
  if (!m_saidUnreachable && m_messages != nullptr) {
    std::fprintf(m_messages,
                 "varnex-tv: VDR at %s cannot be reached (%s); the display shows an idle TV "
                 "until it answers\n",
                 m_client.Address().c_str(), m_client.LastError().c_str());
    std::fflush(m_messages);
  }
  m_saidUnreachable = true;
}

}  // namespace tvhost
