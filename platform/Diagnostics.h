#pragma once
// The platform's own messages to standard error: what failed, with which file
// or value. Every line starts with "varnex: " so a person can tell them from
// the program's own output.

namespace platform {

// Writes one line, printf-style, with the prefix and a line end.
void Diagnose(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
