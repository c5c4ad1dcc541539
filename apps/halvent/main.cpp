// Halvent, the home screen of the display module: the time, the processor
// load and the free space of up to four volumes, refreshed once a second,
// while it owns the display. A second start shows or hides the running
// one's window instead.

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "apps/halvent/CHalventDlg.h"
#include "clientkit/ControlSetup.h"
#include "platform/com/Com.h"
#include "platform/user/Interrupts.h"
#include "platform/user/User.h"

namespace {

void PrintHelp(std::FILE* out) {
  std::fputs(
      "usage: Halvent [--help]\n"
      "\n"
      "The home screen of the Varnex display module. It takes the display and\n"
      "shows the time, the processor load and the free space of up to four\n"
      "volumes, refreshed once a second; before the computer sleeps the display\n"
      "goes dark, on waking it lights up until the next clock frame. When it\n"
      "ends (its Close Application button, Ctrl+C, SIGTERM, or another program\n"
      "taking the display) it blanks the display, switches it off and starts\n"
      "the default display application unless that is Halvent itself.\n"
      "\n"
      "Starting Halvent while it runs shows its window, or hides it when it is\n"
      "shown, and ends at once. The window and the notification icon run\n"
      "without a screen; varnex-ctl reaches them:\n"
      "  varnex-ctl click Halvent 1004    Set as default application\n"
      "  varnex-ctl click Halvent 1008    Start with Windows (the autostart entry\n"
      "                                   $XDG_CONFIG_HOME/autostart/Varnex.desktop)\n"
      "  varnex-ctl click Halvent 1005    Close Application\n"
      "  varnex-ctl tray Halvent dblclick show the window\n"
      "  varnex-ctl power suspend|resume  the frames of sleep and waking\n"
      "\n"
      "An installed Halvent registers the display controls for you at its\n"
      "first run (as varnex-regsvr --user-setup does).\n"
      "\n"
      "Exit status: 0 ended, 1 the window could not be created (the display\n"
      "controls are not registered: varnex-regsvr liborvane.so libvarnexx.so),\n"
      "2 bad usage.\n",
      out);
}

}  // namespace

// CHalventApp: the single-instance test, then the main dialog.
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      PrintHelp(stdout);
      return 0;
    }
    std::fprintf(stderr, "Halvent: unknown argument '%s'\n\n", argv[i]);
    PrintHelp(stderr);
    return 2;
  }

  // Step 1: controls can be hosted. An installed suite registers its two
  // controls for the user at the first run.
  std::string setup;
  clientkit::RegisterControlsForUser(clientkit::InstalledModuleFolder(), setup);
  std::istringstream lines(setup);
  for (std::string line; std::getline(lines, line);) {
    std::fprintf(stderr, "Halvent: %s\n", line.c_str());
  }
  com::CoInitialize(nullptr);

  // Step 2: a running Halvent is shown or hidden instead.
  if (HWND running = user::FindWindowA("#32770", "Halvent"); running != nullptr) {
    user::ShowWindow(running, user::IsWindowVisible(running) ? user::SW_HIDE : user::SW_SHOW);
    com::CoUninitialize();
    return 0;
  }

  // Step 3: the window, until it ends.
  user::CatchInterrupts();
  int status = 0;
  {
    halvent::CHalventDlg dialog;
    if (dialog.DoModal() == -1) {
      std::fprintf(stderr,
                   "Halvent: the window could not be created; are the display controls "
                   "registered (varnex-regsvr liborvane.so libvarnexx.so)?\n");
      status = 1;
    }
  }
  com::CoUninitialize();
  return status;
}
