#pragma once
// SonviraHelper's entry points, called by the media player's plug-in on the
// one thread that pumps the player's messages:
// - SonviraHelper_Init with the player's main window when the plug-in
//   starts: the hidden virtual display window takes the display and shows
//   the player's state on it (a second call does nothing);
// - SonviraHelper_Quit when it ends: the display is given back (a second
//   call does nothing);
// - SonviraHelper_Config for its configuration: the info screen, modal.

#include "platform/Types.h"

extern "C" {
void SonviraHelper_Init(HWND player);
void SonviraHelper_Quit();
void SonviraHelper_Config();
}

// The same, as the plug-in finds them with GetProcAddress.
using SonviraHelperInitFn = void (*)(HWND);
using SonviraHelperQuitFn = void (*)();
using SonviraHelperConfigFn = void (*)();
