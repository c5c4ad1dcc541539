/*
 * Starts a private Xvfb server in the constructor, reads the display number it reports through an
 * inherited pipe, and points this process's environment at it; the destructor ends it. The other
 * methods run X command-line tools as child processes and parse their text output. Window ids come
 * back as decimal strings, and screenshots go to numbered PPM files in a folder of their own
 * before being parsed into RGB bytes.
 */
#include "testing/XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "testing/TestEnv.h"
#include "testing/WaitUntil.h"

namespace testing_env {
namespace {

using namespace std::chrono_literals;

// The display number Xvfb writes (-displayfd) as a line of its own output.
std::string DisplayNumber(const std::string& output) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // Only a line made entirely of digits is taken; output with no such line gives the empty
    // string, which the constructor treats as failure.
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
      return line;
    }
  }
  return {};
}

// A window name for xdotool's search, which takes a regular expression.
std::string ExactName(const std::string& name) {
  std::string pattern = "^";
  for (const char c : name) {
    // Each regex metacharacter gets a backslash, and the anchors keep longer names from matching:
    // "a.b" becomes "^a\.b$".
    if (std::string_view(".[]{}()\\*+?^$|").find(c) != std::string_view::npos) {
      pattern += '\\';
    }
    pattern += c;
  }
  return pattern + "$";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) {
      lines.push_back(line);
    }
  }
  return lines;
}

// The next number of a PPM header, past white space and comments.
bool HeaderNumber(std::istream& in, int& value) {
  // A '#' starts a comment that runs to the line end, white space is skipped one character at a
  // time, and anything else is left for the number read.
  for (int c = in.peek(); c != EOF; c = in.peek()) {
    if (c == '#') {
      std::string comment;
      std::getline(in, comment);
    } else if (std::isspace(c) != 0) {
      in.get();
    } else {
      break;
    }
  }
  return static_cast<bool>(in >> value);
}

Screenshot ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  in >> magic;
  Screenshot shot;
  int maxValue = 0;
  // Only binary PPM with 8-bit samples and positive sizes is accepted; any other header gives an
  // empty Screenshot.
  if (magic != "P6" || !HeaderNumber(in, shot.width) || !HeaderNumber(in, shot.height) ||
      !HeaderNumber(in, maxValue) || maxValue != 255 || shot.width <= 0 || shot.height <= 0) {
    return {};
  }
  in.get();  // the one white space before the pixels
  // There are three bytes per pixel, so a 1024 × 768 shot needs 2,359,296 bytes; a short read
  // rejects the whole image.
  shot.rgb.resize(static_cast<std::size_t>(shot.width) * shot.height * 3);
  if (!in.read(reinterpret_cast<char*>(shot.rgb.data()),
               static_cast<std::streamsize>(shot.rgb.size()))) {
    return {};
  }
  return shot;
}

}  // namespace

std::uint32_t Screenshot::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) {
    return 0;
  }
  // Rows are stored top to bottom with no padding: pixel (2, 1) of a 4-wide image starts at byte
  // (1 × 4 + 2) × 3 = 18.
  const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
  return (static_cast<std::uint32_t>(rgb[at]) << 16) | (rgb[at + 1] << 8) | rgb[at + 2];
}

XServer::XServer() : m_shots(MakeDir("x-shots").string()) {
  // Xvfb takes the first free display and writes its number to the pipe. A
  // test process that dies (an abort, a timeout) takes its server along;
  // SIGTERM, so that the server removes its socket and lock file.
  int pipeFds[2];
  // If no pipe can be made, the server is never started and Running() stays false.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    return;
  }
  ChildOptions options;
  options.parentDeathSignal = SIGTERM;
  options.descriptor3 = pipeFds[1];
  m_server = std::make_unique<ChildProcess>(
      std::vector<std::string>{"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0",
                               "1024x768x24"},
      options);
  ::close(pipeFds[1]);
  std::string number;
  if (m_server->Started()) {
    pollfd ready{pipeFds[0], POLLIN, 0};
    char buffer[32];
    // Reads until a line end arrives; each wait gives up after 20 seconds, and an error or end of
    // file stops early.
    while (number.find('\n') == std::string::npos && ::poll(&ready, 1, 20000) > 0) {
      const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
      if (n <= 0) {
        break;
      }
      number.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(pipeFds[0]);
  number = DisplayNumber(number);
  if (number.empty()) {
    return;
  }
  m_display = ":" + number;
  // setenv changes this process's environment, so programs started afterwards inherit the display;
  // the Wayland and Qt platform variables are removed so those programs see only DISPLAY.
  setenv("DISPLAY", m_display.c_str(), 1);
  setenv("VARNEX_HEADLESS", "0", 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("QT_QPA_PLATFORM");
  // No session bus: a notification icon goes to the tray of this server.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

XServer::~XServer() {
  if (m_server) {
    m_server->End(SIGTERM, 10s);
  }
  // This restores the headless setting the test main set; DISPLAY is left naming the ended server.
  setenv("VARNEX_HEADLESS", "1", 1);
}

ProgramResult XServer::Xdotool(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, 30s);
}

std::vector<std::string> XServer::FindWindows(const std::string& name, bool visible) const {
  std::vector<std::string> args{"search"};
  if (visible) {
    args.emplace_back("--onlyvisible");
  }
  args.insert(args.end(), {"--name", ExactName(name)});
  const ProgramResult found = Xdotool(args);
  std::vector<std::string> windows;
  for (const std::string& line : Lines(found.output)) {
    // Only all-digit lines are ids, so any other text xdotool prints is dropped.
    if (line.find_first_not_of("0123456789") == std::string::npos) {
      windows.push_back(line);
    }
  }
  return windows;
}

std::string XServer::WaitForWindow(const std::string& name,
                                   std::chrono::milliseconds timeout) const {
  std::string window;
  WaitUntil(
      [&] {
        const auto windows = FindWindows(name);
        // The last match is taken, the newest in FindWindows's order; the 100 ms interval spaces
        // out the process start each try costs.
        window = windows.empty() ? std::string() : windows.back();
        return !window.empty();
      },
      timeout, 100ms);
  return window;
}

WindowGeometry XServer::Geometry(const std::string& window) const {
  WindowGeometry geometry;
  const ProgramResult shell = Xdotool({"getwindowgeometry", "--shell", window});
  if (shell.status != 0) {
    return geometry;
  }
  for (const std::string& line : Lines(shell.output)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) {
      continue;
    }
    const std::string key = line.substr(0, eq);
    // atoi reads the number after '='. Keys other than these four are ignored, and a failed run
    // leaves every field zero.
    const int value = std::atoi(line.c_str() + eq + 1);
    if (key == "X") {
      geometry.x = value;
    } else if (key == "Y") {
      geometry.y = value;
    } else if (key == "WIDTH") {
      geometry.width = value;
    } else if (key == "HEIGHT") {
      geometry.height = value;
    }
  }
  return geometry;
}

std::string XServer::Property(const std::string& window, const std::string& name) const {
  // "NAME(TYPE) = VALUE" when set, "NAME:  not found." when not.
  const ProgramResult shown = RunProgram({"xprop", "-id", window, name}, 30s);
  const auto eq = shown.output.find(" = ");
  if (shown.status != 0 || eq == std::string::npos) {
    return {};
  }
  // The value is what follows the first " = ", with trailing newlines and spaces cut:
  // "_NET_WM_STATE(ATOM) = _NET_WM_STATE_ABOVE\n" gives "_NET_WM_STATE_ABOVE".
  std::string value = shown.output.substr(eq + 3);
  while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) {
    value.pop_back();
  }
  return value;
}

std::vector<std::string> XServer::Descendants(const std::string& window,
                                              const std::string& name) const {
  const ProgramResult tree = RunProgram({"xwininfo", "-tree", "-id", window}, 30s);
  std::vector<std::string> ids;
  bool children = false;
  const std::string quoted = " \"" + name + "\":";
  for (const std::string& line : Lines(tree.output)) {
    // The tree's lines ("0x… "name": …") follow the line that counts the
    // children.
    children = children || line.find("child") != std::string::npos;
    const auto at = line.find("0x");
    if (!children || at == std::string::npos) {
      continue;
    }
    const auto end = line.find(' ', at);
    // A match needs the quoted name and its colon right after the id. The hex id becomes decimal
    // to match what FindWindows returns, so 0x1a gives "26".
    if (end != std::string::npos && line.compare(end, quoted.size(), quoted) == 0) {
      ids.push_back(std::to_string(std::stoul(line.substr(at, end - at), nullptr, 16)));
    }
  }
  return ids;
}

Screenshot XServer::Shoot(const std::string& window) const {
  static int serial = 0;
  // The static counter numbers files across every XServer object (shot-1.ppm, shot-2.ppm, and so
  // on); -depth 8 makes import write the 8-bit samples that ReadPpm demands.
  const std::string path = m_shots + "/shot-" + std::to_string(++serial) + ".ppm";
  if (RunProgram({"import", "-window", window, "-depth", "8", "ppm:" + path}, 30s).status != 0) {
    return {};
  }
  return ReadPpm(path);
}

bool XServer::ShootPng(const std::string& window, const std::string& path) const {
  return RunProgram({"import", "-window", window, "png:" + path}, 30s).status == 0;
}

bool XServer::Click(const std::string& window, int x, int y, int count) const {
  // Moves the pointer relative to the window, then presses button 1 `count` times, 80 ms apart.
  return Xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click",
                  "--repeat", std::to_string(count), "--delay", "80", "1"})
             .status == 0;
}

}  // namespace testing_env
