#pragma once
// varnex-ctl's commands around the display lock: who holds the display, a
// minimal client that takes it, and the key map.

namespace ctl {

// The help lines of these commands.
extern const char kArbiterHelp[];

// `status`: the lock file's path, whether a holder has it now, and its record.
int Status();

// `hold --class C --caption T --exe E [--stamp]`: a top-level window with that
// identity takes the display through the registered VarnexX control, prints
// "owner" or "refused", then waits for its window's close request, prints
// "closed" and gives the display back. With --stamp each line starts with
// the monotonic clock in microseconds.
int Hold(int argc, char** argv);

// `key CODE`: the function name that the key map gives CODE (which also
// starts the program bound to that name).
int Key(const char* code);

}  // namespace ctl
