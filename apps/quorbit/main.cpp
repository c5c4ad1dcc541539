// Quorbit, the file picker of the display module: a directory on the
// display, walked with five buttons; the chosen file or folder is opened and
// the picker ends.

#include <cstdio>
#include <cstring>
#include <string>

#include "apps/quorbit/CQuorbitDlg.h"
#include "apps/quorbit/LockTakeover.h"
#include "platform/com/Com.h"
#include "platform/file/SharedFile.h"
#include "platform/user/DialogBox.h"
#include "platform/user/Interrupts.h"
#include "platform/user/User.h"

namespace {

void PrintHelp(std::FILE* out) {
  std::fputs(
      "usage: Quorbit [DIRECTORY]\n"
      "       Quorbit --help\n"
      "\n"
      "The file picker of the Varnex display module. It takes the display (asking\n"
      "the program that holds it to close, for up to about 10 seconds) and shows\n"
      "DIRECTORY a page at a time: a row per entry with a folder or note icon and\n"
      "a round mark at the selected one. The arguments are joined with single\n"
      "spaces and taken as they are, quotes included.\n"
      "\n"
      "Its window has the buttons Up, Down, Left (the parent directory), Right\n"
      "(into the selected directory) and OK (open the selection: a file with the\n"
      "desktop's opener, a folder with Folder App. or with the program of its most\n"
      "frequent file type; then Quorbit ends), and the fields Max rows (2 to 8\n"
      "entries per page), Start Dir and Folder App. Without a screen, varnex-ctl\n"
      "reaches them:\n"
      "  varnex-ctl click Quorbit 1002    Up       1003 Left    1004 OK\n"
      "  varnex-ctl click Quorbit 1005    Right    1006 Down\n"
      "  varnex-ctl text Quorbit 1008 6   Max rows\n"
      "  varnex-ctl text Quorbit 1007 /home/me/Music   Start Dir\n"
      "  varnex-ctl close '' Quorbit      close it (or Ctrl-C, SIGTERM): the display goes\n"
      "                                   blank and the default display application\n"
      "                                   starts (or the display switches off when\n"
      "                                   that is Quorbit)\n"
      "\n"
      "Only one Quorbit runs: a second start ends at once.\n"
      "\n"
      "Exit status: 0 ended (also when another Quorbit runs), 1 the display was\n"
      "not obtained or the window could not be created (is the display server\n"
      "registered: varnex-regsvr liborvane.so?).\n",
      out);
}

}  // namespace

// CQuorbitApp: one instance, the display through the lock file, then the
// dialog until it ends.
int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    PrintHelp(stdout);
    return 0;
  }
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }

  // Step 1: controls can be hosted.
  com::CoInitialize(nullptr);
  user::SetApplicationTitle("Quorbit");

  // Step 2: one instance only.
  if (user::FindWindowA(nullptr, "Quorbit") != nullptr) {
    com::CoUninitialize();
    return 0;
  }

  // Steps 3 to 7: the display.
  file::SharedFile lockFile;
  if (!quorbit::TakeDisplayLock(lockFile)) {
    std::fprintf(stderr, "Quorbit: the display was not obtained (%s is held)\n",
                 quorbit::SettingsFilePath("Varnex.lck").c_str());
    com::CoUninitialize();
    return 1;
  }

  // Step 5: the window until it ends; the lock file closes after it.
  // Ctrl-C and SIGTERM close the window, so the display is handed over.
  user::CatchInterrupts();
  int status = 0;
  {
    quorbit::CQuorbitDlg dialog(commandLine);
    if (dialog.DoModal() == -1) {
      std::fprintf(stderr,
                   "Quorbit: the window could not be created; is the display server "
                   "registered (varnex-regsvr liborvane.so)?\n");
      status = 1;
    }
  }
  lockFile.Close();
  com::CoUninitialize();
  return status;
}
