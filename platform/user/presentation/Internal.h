#pragma once
// Internal: the loader of the desktop library, for the message core, which
// decides when to load it (CurrentPresentation, core/Presenting.cpp).

#include "platform/user/Presentation.h"

namespace user::detail {

// Loads the desktop library beside this one and creates its presentation
// for the calling thread; null when the library cannot be loaded or the
// desktop cannot be reached (said on standard error). Does not publish it.
Presentation* LoadDesktop();
// Publishes the presentation of the main thread (once, on that thread).
void SetLoadedPresentation(Presentation* presentation);
// The presentation once published, whatever the calling thread (null while
// headless).
Presentation* LoadedPresentation();
// Whether the calling thread is the main thread, the one that presents.
bool IsMainThread();

}  // namespace user::detail
