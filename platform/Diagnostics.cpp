#include "platform/Diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace platform {

void Diagnose(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // One write per line, so lines of two threads do not interleave.
  const std::string line = std::string("varnex: ") + text + "\n";
  std::fputs(line.c_str(), stderr);
}

}  // namespace platform
