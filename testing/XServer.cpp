#include "testing/XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "testing/TestEnv.h"
#include "testing/WaitUntil.h"

namespace testing_env {
namespace {

using namespace std::chrono_literals;

// The display number Xvfb writes (-displayfd) as a line of its own output.
std::string DisplayNumber(const std::string& output) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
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
  if (magic != "P6" || !HeaderNumber(in, shot.width) || !HeaderNumber(in, shot.height) ||
      !HeaderNumber(in, maxValue) || maxValue != 255 || shot.width <= 0 || shot.height <= 0) {
    return {};
  }
  in.get();  // the one white space before the pixels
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
  const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
  return (static_cast<std::uint32_t>(rgb[at]) << 16) | (rgb[at + 1] << 8) | rgb[at + 2];
}

XServer::XServer() : m_shots(MakeDir("x-shots").string()) {
  // Xvfb takes the first free display and writes its number to the pipe.
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    return;
  }
  const std::string log = (Root() / "xvfb.txt").string();
  const pid_t parent = ::getpid();
  m_server = ::fork();
  if (m_server == 0) {
    // A test process that dies (an abort, a timeout) takes its server along
    // instead of leaving it holding a display.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) {
      ::_exit(127);
    }
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = ::open("/dev/null", O_RDONLY);
    if (out < 0 || null < 0 || ::dup2(null, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
        ::dup2(out, STDERR_FILENO) < 0 || ::dup2(pipeFds[1], 3) < 0) {
      ::_exit(127);
    }
    ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1024x768x24",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  std::string number;
  if (m_server > 0) {
    pollfd ready{pipeFds[0], POLLIN, 0};
    char buffer[32];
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
  setenv("DISPLAY", m_display.c_str(), 1);
  setenv("VARNEX_HEADLESS", "0", 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("QT_QPA_PLATFORM");
  // No session bus: a notification icon goes to the tray of this server.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

XServer::~XServer() {
  if (m_server > 0) {
    ::kill(m_server, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (::waitpid(m_server, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(m_server, SIGKILL);
        ::waitpid(m_server, &status, 0);
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
  }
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
    if (end != std::string::npos && line.compare(end, quoted.size(), quoted) == 0) {
      ids.push_back(std::to_string(std::stoul(line.substr(at, end - at), nullptr, 16)));
    }
  }
  return ids;
}

Screenshot XServer::Shoot(const std::string& window) const {
  static int serial = 0;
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
  return Xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click",
                  "--repeat", std::to_string(count), "--delay", "80", "1"})
             .status == 0;
}

}  // namespace testing_env
