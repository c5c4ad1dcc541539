#pragma once
// The TV answers from VDR over SVDRP: the channel number from CHAN, the
// running broadcast's title and progress from `LSTE <channel> now`, and the
// remote-control actions as HITK keys. SVDRP tells no replay apart, so DVD
// and media playback are never reported. While VDR cannot be reached the
// TV is idle (no title, progress 0, number 0), which is said once on
// standard error per outage.

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

#include "hosts/tv/TvSource.h"
#include "hosts/tv/internal/SvdrpClient.h"

namespace tvhost {

class VdrSource : public TvSource {
 public:
  // Calendar time in seconds (the EPG's clock); defaults to the system's.
  using Clock = std::function<long long()>;

  VdrSource(std::string host, int port, std::FILE* messages = stderr, Clock clock = {});

  bool Read(TvState* state) override;
  void Act(int action) override;

 private:
  void Reached();
  void Unreached();

  SvdrpClient m_client;
  std::FILE* m_messages;
  Clock m_clock;
  // One refresh of the display asks several members; VDR is asked once.
  std::optional<TvState> m_cached;
  std::chrono::steady_clock::time_point m_cachedAt;
  bool m_saidUnreachable = false;
};

}  // namespace tvhost
