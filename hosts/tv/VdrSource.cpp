#include "hosts/tv/internal/VdrSource.h"

#include <ctime>
#include <utility>

namespace tvhost {
namespace {

constexpr auto kCacheFor = std::chrono::milliseconds(1000);

}  // namespace

VdrSource::VdrSource(std::string host, int port, std::FILE* messages, Clock clock)
    : m_client(std::move(host), port), m_messages(messages), m_clock(std::move(clock)) {
  if (!m_clock) m_clock = [] { return static_cast<long long>(std::time(nullptr)); };
}

bool VdrSource::Read(TvState* state) {
  const auto now = std::chrono::steady_clock::now();
  if (m_cached && now - m_cachedAt < kCacheFor) {
    *state = *m_cached;
    return true;
  }
  TvState fresh;
  const auto channel = m_client.Converse({"CHAN"});
  if (!channel) {
    Unreached();
  } else {
    Reached();
    const std::vector<SvdrpLine>& reply = channel->front();
    if (reply.back().code == 250) {
      if (const auto number = ParseChannelNumber(reply.back().text)) {
        fresh.channelNumber = *number;
        const auto epg = m_client.Converse({"LSTE " + std::to_string(*number) + " now"});
        if (epg) {
          if (const auto event = ParseNowEvent(epg->front())) {
            fresh.values["#TV.Now.title"] = event->title;
            fresh.values["#TV.Now.Percentage"] = std::to_string(ProgressPercent(*event, m_clock()));
          }
        }
      }
    }
  }
  m_cached = fresh;
  m_cachedAt = now;
  *state = std::move(fresh);
  return true;
}

void VdrSource::Act(int action) {
  const auto key = HitkKeyOf(action);
  if (!key) return;
  if (m_client.Converse({"HITK " + std::string(*key)})) {
    Reached();
    m_cached.reset();  // the key may have changed the channel
  } else {
    Unreached();
  }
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
