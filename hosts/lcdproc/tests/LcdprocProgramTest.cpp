// varnex-lcdproc as people run it: the real lcdproc client's screens on the
// virtual module's glass, the cells of a client script beside LCDd's with its
// text driver, the display handed to and from Halvent as the default
// application, an alert screen taking the display from the picker, and the
// program's own start and end.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/lcdproc/internal/LcdServer.h"
#include "platform/file/SharedFile.h"
#include "platform/net/Tcp.h"
#include "platform/user/EventLoop.h"
#include "platform/user/Messages.h"
#include "platform/user/User.h"
#include "server/tests/LcdProcess.h"
#include "testing/ChildProcess.h"
#include "testing/RegisteredModule.h"
#include "testing/TestEnv.h"
#include "testing/WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using server_test::DrawnIn;
using testing_env::ChildProcess;
using testing_env::WaitUntil;

int FreePort() {
  auto listener = net::ListenTcp("127.0.0.1", 0);
  return listener ? net::LocalPort(listener->Get()) : 0;
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program named by the holder record of Varnex.lck, while it is held.
std::string Holder() {
  const std::string path = testing_env::SettingsFile("Varnex.lck").string();
  if (!file::IsHeldByWriter(path.c_str())) return "(free)";
  const std::string record = FileText(path);
  const auto tab = record.rfind('\t');
  return tab == std::string::npos ? record : record.substr(tab + 1, record.find('\0') - tab - 1);
}

// A client of the test: blocking lines with a time limit.
class Client {
 public:
  // Connects as soon as the server listens.
  explicit Client(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    WaitUntil(
        [&] {
          m_fd.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
          return ::connect(m_fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        },
        10s, 50ms);
    timeval limit{5, 0};
    ::setsockopt(m_fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  // Sends `line` and returns the next line that came back.
  std::string Ask(const std::string& line) {
    const std::string text = line + "\n";
    ::send(m_fd.Get(), text.data(), text.size(), MSG_NOSIGNAL);
    return Line();
  }
  // Sends every line, then waits until a noop after them is answered: the
  // server has carried them all out.
  void Send(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      const std::string text = line + "\n";
      ::send(m_fd.Get(), text.data(), text.size(), MSG_NOSIGNAL);
    }
    for (std::string line = Ask("noop"); line != "noop complete" && line != "<none>";) {
      line = Line();
    }
  }
  std::string Line() {
    while (m_buffer.find('\n') == std::string::npos) {
      char chunk[4096];
      const ssize_t got = ::recv(m_fd.Get(), chunk, sizeof chunk, 0);
      if (got <= 0) return "<none>";
      m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
    const auto end = m_buffer.find('\n');
    std::string line = m_buffer.substr(0, end);
    m_buffer.erase(0, end + 1);
    return line;
  }

 private:
  file::UniqueFd m_fd;
  std::string m_buffer;
};

class LcdprocProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_lcd.Running());
    ASSERT_FALSE(testing_env::RegisterModule(ORVANE_PATH).empty());
    ASSERT_FALSE(testing_env::RegisterModule(VARNEXX_SCALED_PATH).empty());
    // The arbitration control's pauses, a tenth as long.
    setenv("VARNEX_TEST_TIME_DIVISOR", "10", 1);
    m_port = FreePort();
    ASSERT_GT(m_port, 0);
  }

  std::vector<std::string> Server() const {
    return {VARNEX_LCDPROC_PATH, "--port", std::to_string(m_port)};
  }

  server_test::LcdProcess m_lcd;
  int m_port = 0;
};

TEST_F(LcdprocProgramTest, LcdprocScreensOnTheGlassThenTheEndSequence) {
  ChildProcess server(Server());
  ASSERT_TRUE(WaitUntil([&] { return server.Output().find("listening") != std::string::npos; }))
      << server.Output();
  ChildProcess lcdproc(
      {"lcdproc", "-s", "127.0.0.1", "-p", std::to_string(m_port), "-f", "C", "M"});
  // The title bar lit across the top row, text in the rows below it.
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto glass = m_lcd.Read().glass;
        return DrawnIn(glass, 0, 0, 126, 8) > 500 && DrawnIn(glass, 0, 8, 126, 64) > 60;
      },
      20s, 100ms))
      << server.Output() << lcdproc.Output();
  EXPECT_EQ(Holder(), "varnex-lcdproc");

  // A second start asks the running one for the display and ends; a port
  // another program listens on is refused with one line.
  ChildProcess second(Server());
  EXPECT_EQ(second.Wait(), 0) << second.Output();
  auto taken = net::ListenTcp("127.0.0.1", 0);
  ASSERT_TRUE(taken);
  const int takenPort = net::LocalPort(taken->Get());

  // SIGTERM: the display blank, off and free.
  EXPECT_EQ(server.End(SIGTERM), 0) << server.Output();
  EXPECT_EQ(Holder(), "(free)");
  ASSERT_TRUE(WaitUntil([&] { return m_lcd.Read().fields["lcd"] == "off"; }, 5s));
  EXPECT_LE(DrawnIn(m_lcd.Read().glass, 0, 0, 128, 64), 1);

  // Without a running one, the port in use is the one line and exit 1.
  ChildProcess inUse({VARNEX_LCDPROC_PATH, "--port", std::to_string(takenPort)});
  EXPECT_EQ(inUse.Wait(), 1);
  EXPECT_EQ(inUse.Output(), "varnex-lcdproc: 127.0.0.1:" + std::to_string(takenPort) +
                                " is in use by another program\n");
}

// The same client script against LCDd with its text driver and against the
// server: the cells they hold match.
TEST_F(LcdprocProgramTest, CellsMatchLcddForTheSameScript) {
  const int lcddPort = FreePort();
  const auto conf = testing_env::Root() / "LCDd.conf";
  std::ofstream(conf) << "[server]\nDriverPath=/usr/lib/x86_64-linux-gnu/lcdproc/\nDriver=text\n"
                         "Bind=127.0.0.1\nPort="
                      << lcddPort
                      << "\nReportToSyslog=no\nWaitTime=5\nServerScreen=no\nForeground=yes\n"
                         "[text]\nSize=21x8\n";
  ChildProcess lcdd({"LCDd", "-c", conf.string(), "-f"});
  const std::vector<std::string> script = {
      "hello",
      "client_set -name script",
      "screen_add s",
      "screen_set s -heartbeat off -priority foreground",
      "widget_add s t title",
      "widget_set s t {Varnex}",
      "widget_add s a string",
      "widget_set s a 3 2 {A line too long for twenty-one cells}",
      "widget_add s b string",
      "widget_set s b 19 4 {edge}",
      "widget_add s c string",
      "widget_set s c 1 5 \"quoted \\\"text\\\" here\"",
      "widget_add s d string",
      // ISO-8859-1 "Gr\u00FC\u00DFe"; the e as \x65, since a plain one would be
      // read as one more hex digit of the escape before it.
      "widget_set s d 1 6 {Gr\xFC\xDF\x65}",
      "widget_add s f frame",
      "widget_set s f 5 7 14 8 10 2 v 0",
      "widget_add s in string -in f",
      "widget_set s in 1 1 {in frame}",
      "widget_add s sc scroller",
      "widget_set s sc 16 8 21 8 h 0 {still}",
  };
  Client toLcdd(lcddPort);
  toLcdd.Send(script);

  // The server's side, in this process's event loop.
  auto server = lcdproc::LcdServer::Create("127.0.0.1", 0);
  ASSERT_TRUE(server) << server.Error();
  const int port = (*server)->Port();
  // The client stays connected until its screen has been laid out.
  std::atomic<bool> sent{false};
  std::unique_ptr<Client> toServer;
  std::thread client([&] {
    toServer = std::make_unique<Client>(port);
    toServer->Send(script);
    sent = true;
  });
  WaitUntil([&] {
    user::PollWithMessages(nullptr, 0, 5);
    return sent.load();
  });
  client.join();
  (*server)->Tick();
  const std::string cells = lcdproc::CellText((*server)->LastLayout());

  // LCDd's last frame: 8 rows between "|…|", ISO-8859-1 bytes.
  std::string frame;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::string out = FileText(lcdd.OutputFile());
        const auto top = out.rfind("|## Varnex");
        if (top == std::string::npos || out.size() < top + std::size_t{8} * 24) return false;
        frame.clear();
        std::istringstream rows(out.substr(top));
        for (std::string row; frame.size() < std::size_t{8} * 22 && std::getline(rows, row);) {
          std::string cellsOfRow;
          for (std::size_t i = 1; i + 1 < row.size(); ++i) {
            const auto byte = static_cast<unsigned char>(row[i]);
            if (byte < 0x80) {
              cellsOfRow += static_cast<char>(byte);
            } else {
              cellsOfRow += static_cast<char>(0xC0 | (byte >> 6));
              cellsOfRow += static_cast<char>(0x80 | (byte & 0x3F));
            }
          }
          frame += cellsOfRow + "\n";
        }
        return true;
      },
      10s, 100ms))
      << FileText(lcdd.OutputFile());
  EXPECT_EQ(cells, frame);
  lcdd.End(SIGTERM);
}

TEST_F(LcdprocProgramTest, HandsTheDisplayToAndFromHalventTheDefaultApplication) {
  std::ofstream(testing_env::SettingsFile("Varnex.ini"))
      << "[General]\r\nDefaultApp=" << HALVENT_PATH << "\r\n";
  ChildProcess halvent({HALVENT_PATH});
  ASSERT_TRUE(WaitUntil([] { return Holder() == "Halvent.exe"; }, 20s, 50ms)) << halvent.Output();
  ChildProcess server(Server());
  Client client(m_port);
  client.Ask("hello");
  EXPECT_EQ(client.Ask("screen_add s"), "success");
  // An info screen takes the display from the default application.
  ASSERT_TRUE(WaitUntil([] { return Holder() == "varnex-lcdproc"; }, 20s, 50ms)) << server.Output();
  EXPECT_EQ(client.Line(), "listen s");
  EXPECT_EQ(halvent.Wait(), 0) << "Halvent ended on the close request";

  // Its last screen gone, the display goes back: Halvent is started again.
  EXPECT_EQ(client.Ask("screen_del s"), "success");
  EXPECT_TRUE(WaitUntil([] { return Holder() == "Halvent.exe"; }, 20s, 50ms)) << server.Output();
  EXPECT_EQ(server.End(SIGTERM), 0);
  // The Halvent the server started ends through its own window.
  if (const HWND started = user::FindWindowA("#32770", "Halvent")) {
    user::PostMessageA(started, user::WM_CLOSE, 0, 0);
  }
  EXPECT_TRUE(WaitUntil([] { return Holder() == "(free)"; }, 20s, 50ms));
}

TEST_F(LcdprocProgramTest, AlertTakesTheDisplayFromThePickerInfoDoesNot) {
  const auto folder = testing_env::MakeDir("pick");
  ChildProcess quorbit({QUORBIT_PATH, folder.string()});
  ASSERT_TRUE(WaitUntil([] { return Holder() == "Quorbit.exe"; }, 20s, 50ms)) << quorbit.Output();
  ChildProcess server(Server());
  Client client(m_port);
  client.Ask("hello");
  client.Ask("screen_add s");
  EXPECT_EQ(client.Ask("screen_set s -priority foreground"), "success");
  EXPECT_FALSE(WaitUntil([] { return Holder() != "Quorbit.exe"; }, 1500ms, 50ms))
      << "a routine screen leaves the picker alone";
  EXPECT_EQ(client.Ask("screen_set s -priority alert"), "success");
  EXPECT_TRUE(WaitUntil([] { return Holder() == "varnex-lcdproc"; }, 20s, 50ms)) << server.Output();
  EXPECT_EQ(client.Line(), "listen s");
  EXPECT_EQ(quorbit.Wait(), 0);
  EXPECT_EQ(server.End(SIGTERM), 0);
}

}  // namespace
