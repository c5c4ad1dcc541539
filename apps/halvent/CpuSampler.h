#pragma once
// The processor load shown on the clock frame: the busy share of the
// processor time that passed between two drawn frames.

#include <optional>

#include "platform/Types.h"

namespace halvent {

// Processor times since boot, summed over all processors, in 100-nanosecond
// units; the kernel time includes the idle time.
struct ProcessorTimes {
  ULONGLONG idle = 0;
  ULONGLONG kernel = 0;
  ULONGLONG user = 0;
};

// The system's processor times; nothing when they cannot be read.
std::optional<ProcessorTimes> ReadProcessorTimes();

class CpuSampler {
 public:
  // Takes the readings of a drawn frame and returns the load in percent over
  // the time since the previous readings. The counters are compared whole:
  // cutting them to their last hour made the load wrong, even negative,
  // whenever one of them passed a full hour between two frames. There is no
  // load for the first readings, nor when no processor time passed (the
  // divisor is 0); the load is kept within 0 to 100 when counters that
  // /proc/stat does not keep strictly monotonic step back.
  std::optional<int> Sample(const ProcessorTimes& now);

 private:
  std::optional<ProcessorTimes> m_previous;
};

}  // namespace halvent
