#pragma once
// Everything the clients share for their screens and their turn on the
// display, in one include.

#include "clientkit/FittedText.h"
#include "clientkit/KeyRepeatGuard.h"
#include "clientkit/ProgressBar.h"
