// orvane-show: puts a picture file on the display module through the
// registered display server, as the suite's clients do (a picture object
// handed to SetBitmap), and keeps it there until interrupted or until the
// given seconds have passed. Releasing the server at the end clears the
// display and switches it off.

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
#include "platform/user/User.h"
#include "tools/orvane-show/PictureFile.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The server's program identifier and the dispatch ids clients call it by.
constexpr char kServerProgId[] = "Orvane.OrvaneX";
constexpr com::DISPID kDispidSetBitmap = 18;
constexpr com::DISPID kDispidSwitchOff = 22;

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
      "The picture stays until the program is interrupted (Ctrl+C, SIGTERM)\n"
      "or N seconds have passed; then the display is cleared and switched off.\n"
      "\n"
      "  --seconds N   end after N seconds (0: as soon as the picture is sent)\n"
      "  --off         call the server's SwitchOff before sending the picture\n"
      "  --help        show this text\n"
      "\n"
      "Exit status: 0 shown, 1 the picture or the server failed, 2 bad usage.\n",
      out);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "orvane-show: %s\n", message.c_str());
  return kExitFailed;
}

// Handles the thread's messages (device changes reach the server through
// them) until interrupted or the deadline passes.
void Wait(std::optional<std::chrono::steady_clock::time_point> deadline) {
  user::MSG msg{};
  while (!g_interrupted && (!deadline || std::chrono::steady_clock::now() < *deadline)) {
    while (user::PeekMessageA(&msg, nullptr, 0, 0, user::PM_REMOVE)) user::DispatchMessageA(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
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

  // Step 1: the picture, as a bitmap.
  gdi::BitmapResult read = orvane_show::ReadPictureFile(file);
  if (!read) return Fail(read.error);
  const int width = read.bitmap->Width();
  const int height = read.bitmap->Height();

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  com::CoInitialize(nullptr);
  int status = 0;
  {
    // Step 2: the server, by its program identifier.
    com::CLSID clsid{};
    if (com::CLSIDFromProgID(kServerProgId, &clsid) != com::S_OK) {
      com::CoUninitialize();
      return Fail(std::string("the display server ") + kServerProgId +
                  " is not registered (varnex-regsvr liborvane.so)");
    }
    com::Ptr<com::IDispatch> server;
    const HRESULT created = com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER,
                                                  com::IID_IDispatch, server.PutVoid());
    if (com::FAILED(created)) {
      const std::string why = com::GetLastErrorText();
      com::CoUninitialize();
      return Fail("cannot create the display server: " + com::ResultText(created) +
                  (why.empty() ? "" : " (" + why + ")"));
    }

    // Step 3: switched off first when asked.
    std::string error;
    if (off) {
      const HRESULT hr = com::InvokeById(server.Get(), kDispidSwitchOff, com::DISPATCH_METHOD, {},
                                         nullptr, &error);
      if (com::FAILED(hr)) status = Fail("SwitchOff failed: " + error);
    }

    // Step 4: a picture object that owns the bitmap, handed to SetBitmap.
    if (status == 0) {
      gdi::PICTDESC desc{};
      desc.cbSizeofstruct = sizeof desc;
      desc.picType = gdi::PICTYPE_BITMAP;
      desc.bmp.hbitmap = gdi::CreateBitmapHandle(std::move(*read.bitmap));
      com::Ptr<com::IDispatch> picture;
      HRESULT hr =
          gdi::OleCreatePictureIndirect(&desc, gdi::IID_IPictureDisp, TRUE, picture.PutVoid());
      if (com::FAILED(hr)) {
        gdi::DeleteObject(desc.bmp.hbitmap);
        status = Fail("cannot make a picture object: " + com::ResultText(hr));
      } else {
        hr = com::InvokeById(server.Get(), kDispidSetBitmap, com::DISPATCH_METHOD,
                             {com::Variant(picture.Get())}, nullptr, &error);
        if (com::FAILED(hr)) {
          status = Fail("the display server refused the picture: " +
                        (error.empty() ? com::ResultText(hr) : error));
        }
      }
    }

    // Step 5: keep it shown, then let the server go (which clears the display).
    if (status == 0) {
      std::fprintf(stderr, "orvane-show: showing %s (%d x %d)%s\n", file, width, height,
                   seconds ? "" : "; Ctrl+C ends");
      std::optional<std::chrono::steady_clock::time_point> deadline;
      if (seconds) deadline = std::chrono::steady_clock::now() + std::chrono::seconds(*seconds);
      Wait(deadline);
    }
  }
  com::CoUninitialize();
  return status;
}
