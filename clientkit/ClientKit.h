#pragma once
// Everything the clients share for their screens and their turn on the
// display, in one include.

#include "clientkit/COrvaneX.h"
#include "clientkit/CVarnexX.h"
#include "clientkit/CanvasSurface.h"
#include "clientkit/ControlWrapper.h"
#include "clientkit/Display.h"
#include "clientkit/FittedText.h"
#include "clientkit/KeyDispatcher.h"
#include "clientkit/KeyRepeatGuard.h"
#include "clientkit/Ownership.h"
#include "clientkit/ProgressBar.h"
