#pragma once
// The TV answers from VDR over SVDRP: the channel number from CHAN, the
// running broadcast's title and progress from `LSTE <channel> now`, and the
// remote-control actions as HITK keys. SVDRP tells no replay apart, so DVD
// and media playback are never reported. While VDR cannot be reached the
// TV is idle (no title, progress 0, number 0), which is said once on
// standard error per outage.
//
// VDR is talked to on a thread of its own, so that a slow, silent or
// unreachable VDR never holds up the thread that asks: Read() answers at
// once from the latest snapshot, and Act() queues the key. The thread
// sleeps until it has something to do. It refreshes the snapshot when a
// read finds it older than a second, and, once the reads come at a steady
// pace (the plug-in's refreshes), shortly before the next read is due, so
// that each refresh of the screen shows what VDR said a moment ago rather
// than at the previous refresh; never more than once a second. Keys go to
// VDR in the order pressed; a key whose turn comes more than two seconds
// after it was pressed is dropped, and presses of one key that pile up
// behind each other while VDR is busy are sent as one.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "hosts/tv/TvSource.h"
#include "hosts/tv/internal/SvdrpClient.h"

namespace tvhost {

class VdrSource : public TvSource {
 public:
  // Calendar time in seconds (the EPG's clock); defaults to the system's.
  using Clock = std::function<long long()>;

  VdrSource(std::string host, int port, std::FILE* messages = stderr, Clock clock = {});
  // Ends a conversation in progress at once and waits for the thread.
  ~VdrSource() override;
  VdrSource(const VdrSource&) = delete;
  VdrSource& operator=(const VdrSource&) = delete;

  bool Read(TvState* state) override;
  void Act(int action) override;

 private:
  using Time = std::chrono::steady_clock::time_point;
  struct PendingKey {
    std::string key;
    Time pressed;  // the first press of the presses it stands for
  };

  void Run();
  // The time at which the thread refreshes ahead of the next read; nullopt
  // when none is planned. Called with m_mutex held.
  std::optional<Time> PlannedRefresh() const;
  // The next key whose turn it is; keys pressed too long ago are dropped.
  std::optional<std::string> NextKey();
  // One conversation: the keys waiting, and a refresh of the snapshot when
  // `refresh`.
  void Talk(bool refresh);
  void Reached();
  void Unreached();

  SvdrpClient m_client;
  std::FILE* m_messages;
  Clock m_clock;
  bool m_saidUnreachable = false;  // the thread's own

  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stopping = false;
  TvState m_snapshot;
  bool m_refreshWanted = true;  // the first snapshot is fetched at once
  bool m_refreshing = false;
  bool m_outdated = true;  // no snapshot yet, or a key may have changed it
  Time m_refreshedAt{};    // when the last refresh ended
  // The pace of the reads: they come in bursts (one refresh of the screen
  // asks several members); the first read of the latest burst, the time
  // between the last two bursts, and whether the refresh ahead of the next
  // burst has been done.
  std::optional<Time> m_burstAt;
  Time m_lastReadAt{};
  std::optional<std::chrono::steady_clock::duration> m_pace;
  bool m_refreshedAhead = false;
  std::deque<PendingKey> m_keys;

  std::thread m_thread;  // last: starts when everything above exists
};

}  // namespace tvhost
