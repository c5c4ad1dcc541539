// orvane-show: puts a picture file on the display module through the
// registered display server, as the suite's clients do (a picture object
// handed to SetBitmap), and keeps it there until interrupted, until the
// given seconds have passed, or until another program takes the display.
// It is a well-behaved client of the display lock: it takes the display
// through the arbitration control before sending anything and gives it back
// at its end. Releasing the server at the end clears the display and
// switches it off.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/com/Com.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/PictureFile.h"
#include "platform/shell/Shell.h"
#include "platform/user/User.h"
#include "tools/display-client/ArbiterControl.h"
#include "tools/display-client/ClientWindow.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitRefused = 3;

// The server's program identifier and the dispatch ids clients call it by.
constexpr char kServerProgId[] = "Orvane.OrvaneX";
constexpr com::DISPID kDispidSetBitmap = 18;
constexpr com::DISPID kDispidSwitchOff = 22;

// The identity this tool takes the display with: a hidden dialog window of
// its own, as the suite's dialog programs have. A later owner's Lock finds
// that window and asks it to close.
constexpr char kWindowClass[] = "#32770";
constexpr char kWindowCaption[] = "orvane-show";
constexpr char kExeName[] = "orvane-show";

std::atomic<bool> g_interrupted{false};

extern "C" void OnSignal(int) {
  g_interrupted = true;
}

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: orvane-show FILE [--seconds N] [--off]\n"
      "\n"
      "Shows the picture FILE (BMP, PBM or PNG) on the display module through\n"
      "the registered display server, turned by 180 degrees as the module is\n"
      "mounted. Black pixels are lit; every other colour stays dark. A picture\n"
      "that is not 128 x 64 is sent as it is: the server shows its top-left\n"
      "part, or stretches a 1 x 1 picture over the whole display.\n"
      "\n"
      "Before sending anything it takes the display through the registered\n"
      "arbitration control VarnexX (Lock) with the identity of a hidden window\n"
      "of its own: window class \"#32770\", caption \"orvane-show\", program\n"
      "\"orvane-show\". The program that holds the display is asked to close;\n"
      "when the display stays held, nothing is sent and the exit status is 3.\n"
      "The picture stays until the program is interrupted (Ctrl+C, SIGTERM),\n"
      "N seconds have passed, or another program takes the display (it asks\n"
      "the window above to close). Then the display is cleared and switched\n"
      "off and given back (Unlock); unless another program took it, the\n"
      "default application recorded with the control is started\n"
      "(StartDefaultApp with this program's own path).\n"
      "\n"
      "  --seconds N   end after N seconds (0: as soon as the picture is sent)\n"
      "  --off         call the server's SwitchOff before sending the picture\n"
      "  --help        show this text\n"
      "\n"
      "Exit status: 0 shown, 1 the picture, the controls or the server failed,\n"
      "2 bad usage, 3 the display was refused.\n",
      out);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "orvane-show: %s\n", message.c_str());
  return kExitFailed;
}

// Handles the thread's messages (device changes reach the server through
// them, a later owner's close request reaches `window`) until interrupted,
// asked to close, or the deadline passes.
void Wait(const display_client::ClientWindow& window,
          std::optional<std::chrono::steady_clock::time_point> deadline) {
  user::MSG msg{};
  while (!g_interrupted && !window.CloseRequested() &&
         (!deadline || std::chrono::steady_clock::now() < *deadline)) {
    while (user::PeekMessageA(&msg, nullptr, 0, 0, user::PM_REMOVE)) user::DispatchMessageA(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string OwnProgramPath() {
  char path[MAX_PATH] = {};
  const DWORD length = shell::GetModuleFileNameA(nullptr, path, sizeof path);
  return length > 0 && length < sizeof path ? std::string(path) : std::string();
}

// Sends the picture to a freshly created server and keeps it shown; the
// server is released (clearing the display) before this returns.
int ShowThroughServer(const com::CLSID& clsid, gdi::BitmapResult picture, const char* file,
                      bool off, std::optional<long> seconds,
                      const display_client::ClientWindow& window) {
  const int width = picture.bitmap->Width();
  const int height = picture.bitmap->Height();
  com::Ptr<com::IDispatch> server;
  const HRESULT created = com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER,
                                                com::IID_IDispatch, server.PutVoid());
  if (com::FAILED(created)) {
    const std::string why = com::GetLastErrorText();
    return Fail("cannot create the display server: " + com::ResultText(created) +
                (why.empty() ? "" : " (" + why + ")"));
  }

  // Switched off first when asked.
  std::string error;
  if (off) {
    const HRESULT hr =
        com::InvokeById(server.Get(), kDispidSwitchOff, com::DISPATCH_METHOD, {}, nullptr, &error);
    if (com::FAILED(hr)) return Fail("SwitchOff failed: " + error);
  }

  // A picture object that owns the bitmap, handed to SetBitmap.
  gdi::PICTDESC desc{};
  desc.cbSizeofstruct = sizeof desc;
  desc.picType = gdi::PICTYPE_BITMAP;
  desc.bmp.hbitmap = gdi::CreateBitmapHandle(std::move(*picture.bitmap));
  com::Ptr<com::IDispatch> object;
  HRESULT hr = gdi::OleCreatePictureIndirect(&desc, gdi::IID_IPictureDisp, TRUE, object.PutVoid());
  if (com::FAILED(hr)) {
    gdi::DeleteObject(desc.bmp.hbitmap);
    return Fail("cannot make a picture object: " + com::ResultText(hr));
  }
  hr = com::InvokeById(server.Get(), kDispidSetBitmap, com::DISPATCH_METHOD,
                       {com::Variant(object.Get())}, nullptr, &error);
  if (com::FAILED(hr)) {
    return Fail("the display server refused the picture: " +
                (error.empty() ? com::ResultText(hr) : error));
  }

  // Kept shown; letting the server go clears the display.
  std::fprintf(stderr, "orvane-show: showing %s (%d x %d)%s\n", file, width, height,
               seconds ? "" : "; Ctrl+C ends");
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (seconds) deadline = std::chrono::steady_clock::now() + std::chrono::seconds(*seconds);
  Wait(window, deadline);
  return 0;
}

// Takes the display, shows `picture` and gives the display back: the steps
// after reading the picture (main's step 1).
int ShowAsClient(gdi::BitmapResult picture, const char* file, bool off,
                 std::optional<long> seconds) {
  // Step 2: the server's class, known before the display's holder is asked
  // to give it up for nothing.
  com::CLSID server{};
  if (com::CLSIDFromProgID(kServerProgId, &server) != com::S_OK) {
    return Fail(std::string("the display server ") + kServerProgId +
                " is not registered (varnex-regsvr liborvane.so)");
  }

  // Step 3: the display, taken through the arbitration control.
  display_client::ArbiterControl arbiter;
  if (!arbiter.Ready()) return Fail(arbiter.LastError());
  switch (arbiter.Lock(kWindowClass, kWindowCaption, kExeName)) {
    case display_client::LockOutcome::kOwner:
      break;
    case display_client::LockOutcome::kRefused:
      std::fprintf(stderr,
                   "orvane-show: the display was refused: the program that holds it did not "
                   "give it up (varnex-ctl status names it); nothing was sent\n");
      return kExitRefused;
    case display_client::LockOutcome::kFailed:
      return Fail(arbiter.LastError());
  }

  // Step 4: the window the holder record names, made only now. Made before
  // Lock it would be the newest window of this identity, and a second
  // orvane-show's Lock would ask itself to close instead of the first.
  display_client::ClientWindow window;
  int status = window.Create(kWindowClass, kWindowCaption) ? 0 : Fail(window.LastError());
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  // Step 5: the picture, shown until the end; the server is gone afterwards.
  if (status == 0) {
    status = ShowThroughServer(server, std::move(picture), file, off, seconds, window);
  }

  // Step 6: the display given back. After a close request it has a new
  // owner already, whom a started default application would only close again.
  const bool takenOver = window.CloseRequested();
  if (takenOver) std::fprintf(stderr, "orvane-show: another program took the display\n");
  if (!arbiter.Unlock()) status = Fail(arbiter.LastError());
  if (!takenOver && !arbiter.StartDefaultApp(OwnProgramPath())) {
    status = Fail(arbiter.LastError());
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const char* file = nullptr;
  std::optional<long> seconds;
  bool off = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return 0;
    }
    if (arg == "--off") {
      off = true;
    } else if (arg == "--seconds") {
      char* end = nullptr;
      const long value = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : -1;
      if (i + 1 >= argc || end == argv[i + 1] || *end != '\0' || value < 0) {
        std::fprintf(stderr, "orvane-show: --seconds needs a whole number of seconds, 0 or more\n");
        return kExitUsage;
      }
      seconds = value;
      ++i;
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "orvane-show: unknown option '%s'\n", arg.c_str());
      PrintUsage(stderr);
      return kExitUsage;
    } else if (file == nullptr) {
      file = argv[i];
    } else {
      std::fprintf(stderr, "orvane-show: only one picture at a time ('%s')\n", argv[i]);
      return kExitUsage;
    }
  }
  if (file == nullptr) {
    PrintUsage(stderr);
    return kExitUsage;
  }

  // Step 1: the picture, as a bitmap, read before the display is asked
  // for: a file that cannot be shown takes nothing from the display's
  // holder.
  gdi::BitmapResult read = gdi::ReadPictureFile(file);
  if (!read) return Fail(read.error);

  com::CoInitialize(nullptr);
  const int status = ShowAsClient(std::move(read), file, off, seconds);
  com::CoUninitialize();
  return status;
}
