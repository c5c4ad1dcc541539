// The window directory across real processes: search, the close request,
// showing, the crossing of two close requests, dead entries and bad frames.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/user/User.h"
#include "platform/user/WindowDirectory.h"
#include "platform/user/directory/DirectoryFrames.h"
#include "platform/user/tests/Peer.h"
#include "platform/user/tests/TestWindows.h"
#include "testing/FileText.h"
#include "testing/TestEnv.h"

using namespace user;
using testing_env::ReadFileLines;
using user_test::Peer;

namespace {

// Folder where each process publishes its endpoint as <pid>.sock, under the test environment's
// root.
std::filesystem::path WindowsDir() {
  return testing_env::Root() / "runtime" / "varnex" / "windows";
}

// The peer's window appears some time after it starts, so this polls every 5 ms for up to 10
// seconds and returns null on timeout.
HWND WaitForWindow(const char* cls, const char* caption) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (HWND hwnd = FindWindowA(cls, caption)) {
      return hwnd;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return nullptr;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(Directory, FindsShowsAndClosesAWindowOfAnotherProcess) {
  // A window of our own with the peer's class, created first, so the newest-first ordering is
  // checked across the two processes.
  HWND mine = user_test::MakeWindow(nullptr, nullptr, WS_POPUP, "Mine", "PeerClass");
  const auto report = testing_env::MakeDir("peer") / "report.txt";
  Peer peer({"PeerClass", "Peer One", "--visible", "--report", report.string()});
  // The class and caption are given in another case and still match: the search ignores case.
  HWND theirs = WaitForWindow("peerclass", "PEER ONE");
  ASSERT_NE(theirs, nullptr);
  EXPECT_NE(theirs, mine);

  // Newest first, across processes: the peer's window was created later.
  EXPECT_EQ(FindWindowA("PeerClass", nullptr), theirs);
  const auto listed = directory::ListWindows();
  ASSERT_GE(listed.size(), 2u);
  EXPECT_EQ(listed[0].hwnd, theirs);
  EXPECT_EQ(listed[0].pid, static_cast<DWORD>(peer.Pid()));
  EXPECT_EQ(listed[0].caption, "Peer One");
  EXPECT_TRUE(listed[0].visible);

  EXPECT_TRUE(IsWindowVisible(theirs));
  // ShowWindow returns whether the window was visible before: TRUE when hiding the shown window,
  // FALSE when showing the hidden one.
  EXPECT_TRUE(ShowWindow(theirs, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(theirs));
  EXPECT_FALSE(ShowWindow(theirs, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(theirs));

  // The close request returns once the peer's thread has handled it.
  EXPECT_EQ(SendMessageA(theirs, WM_CLOSE, 0, 0), 0);
  // The report line shows the peer handled the close inside a send from another process,
  // in-send=1.
  EXPECT_TRUE(Contains(ReadFileLines(report), "close in-send=1"));
  EXPECT_EQ(peer.Wait(), 0);
  EXPECT_EQ(FindWindowA("PeerClass", "Peer One"), nullptr);
  // The peer removed its endpoint file when it exited.
  EXPECT_FALSE(std::filesystem::exists(WindowsDir() / (std::to_string(peer.Pid()) + ".sock")));
  EXPECT_EQ(SendMessageA(theirs, WM_CLOSE, 0, 0), 0);  // gone: no wait, no result
  DestroyWindow(mine);
}

TEST(Directory, OnlyTheCloseRequestAndPowerBroadcastsCrossProcesses) {
  const auto report = testing_env::MakeDir("peer") / "report.txt";
  // --keep-on-close makes the peer keep its window on a close request and answer with a value of
  // its own, so it stays up for the posted messages below.
  Peer peer({"PeerClass", "Keeper", "--keep-on-close", "--report", report.string()});
  HWND theirs = WaitForWindow(nullptr, "Keeper");
  ASSERT_NE(theirs, nullptr);
  // Other messages do not cross processes: the send returns 0 and the post fails.
  EXPECT_EQ(SendMessageA(theirs, WM_USER, 1, 2), 0);
  EXPECT_FALSE(PostMessageA(theirs, WM_USER, 1, 2));
  EXPECT_EQ(SendMessageA(theirs, WM_CLOSE, 0, 0), 7);  // the peer's own answer
  // The event code of a power broadcast travels; lParam, which may be a
  // pointer of the sender's, does not.
  EXPECT_EQ(SendMessageA(theirs, WM_POWERBROADCAST, PBT_APMSUSPEND, 1234), 5);
  EXPECT_TRUE(PostMessageA(theirs, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0));
  EXPECT_TRUE(PostMessageA(theirs, WM_CLOSE, 0, 0));
  // Posted messages are handled later on the peer's thread, so the test waits for the last
  // expected line before reading the whole report.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Contains(ReadFileLines(report), "close in-send=0") &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Posted messages are handled in the order sent, marked in-send=0, and the refused WM_USER
  // messages leave no line.
  EXPECT_EQ(ReadFileLines(report),
            (std::vector<std::string>{"ready", "close in-send=1", "power 4 0 in-send=1",
                                      "power 7 0 in-send=0", "close in-send=0"}));
}

// Each peer sends WM_CLOSE to the other without having taken any message
// first. Whichever request is handled first reaches a process that is
// itself blocked in SendMessageA: it must be handled there, and both
// programs must end.
TEST(Directory, TwoProcessesClosingEachOtherAtOnceBothFinish) {
  // Three rounds, because whether the two requests cross depends on timing.
  for (int round = 0; round < 3; ++round) {
    const auto go = testing_env::MakeDir("go") / "go";
    const auto reportA = testing_env::MakeDir("a") / "report.txt";
    const auto reportB = testing_env::MakeDir("b") / "report.txt";
    Peer a({"HalventPeer", "Halvent", "--report", reportA.string(), "--go", go.string(),
            "--close-other", "HalventPeer", "Quorbit"});
    Peer b({"HalventPeer", "Quorbit", "--report", reportB.string(), "--go", go.string(),
            "--close-other", "HalventPeer", "Halvent"});
    ASSERT_NE(WaitForWindow("HalventPeer", "Halvent"), nullptr);
    ASSERT_NE(WaitForWindow("HalventPeer", "Quorbit"), nullptr);
    // Both windows exist before the go file is written, so both peers start their close requests
    // at nearly the same moment.
    std::ofstream(go).put('1');
    EXPECT_EQ(a.Wait(), 0);
    EXPECT_EQ(b.Wait(), 0);
    // Counts reports in which a close arrived while that peer was itself blocked in its own send.
    int crossed = 0;
    for (const auto& report : {reportA, reportB}) {
      auto lines = ReadFileLines(report);
      ASSERT_EQ(lines.size(), 4u);
      EXPECT_EQ(lines.front(), "ready");
      EXPECT_EQ(lines.back(), "quit");
      EXPECT_TRUE(Contains(lines, "sent result=0"));
      crossed += Contains(lines, "close in-send=1 while-sending") ? 1 : 0;
      // Once any report shows the crossing this passes; until then the report must hold the plain
      // in-send close line.
      EXPECT_TRUE(crossed > 0 || Contains(lines, "close in-send=1"));
    }
    // At least one side must have handled the other's close while blocked in its own send, or the
    // round did not exercise the crossing.
    EXPECT_GE(crossed, 1);
  }
}

TEST(Directory, DeadProcessEntriesAreSkippedAndRemoved) {
  Peer peer({"PeerClass", "Doomed"});
  ASSERT_NE(WaitForWindow(nullptr, "Doomed"), nullptr);
  const auto entry = WindowsDir() / (std::to_string(peer.Pid()) + ".sock");
  ASSERT_TRUE(std::filesystem::exists(entry));
  // A killed process cannot remove its entry, so the file stays until a search finds its owner
  // gone.
  peer.Kill();  // no chance to remove its entry
  ASSERT_TRUE(std::filesystem::exists(entry));
  // A half-made entry of a process that is gone too.
  const auto half = WindowsDir() / ("." + std::to_string(peer.Pid()) + ".tmp");
  std::ofstream(half).put('x');

  // The search skips the dead process and deletes both its endpoint and its leftover temporary
  // file.
  EXPECT_EQ(FindWindowA(nullptr, "Doomed"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_FALSE(std::filesystem::exists(half));
}

// Sends raw bytes to an endpoint and reports whether it closed the
// connection within the time (as it must for every malformed frame).
bool ClosedAfter(const std::filesystem::path& socketPath, const std::vector<std::uint8_t>& bytes) {
  // Connects, sends the bytes, and waits up to 3 seconds; a read of 0 or less counts as closed,
  // while silence or a byte of data counts as not closed, as does a failed connect.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return false;
  }
  // MSG_NOSIGNAL keeps a send to an endpoint that already hung up from raising SIGPIPE in the
  // test.
  [[maybe_unused]] ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  pollfd p{fd, POLLIN, 0};
  bool closed = false;
  if (::poll(&p, 1, 3000) > 0) {
    char c = 0;
    closed = ::read(fd, &c, 1) <= 0;
  }
  ::close(fd);
  return closed;
}

// Builds the 12-byte header low byte first: 4 bytes of magic, 2 of version, 2 of kind, 4 of
// length, independent of the host's byte order.
std::vector<std::uint8_t> Header(std::uint32_t magic, std::uint16_t version, std::uint16_t kind,
                                 std::uint32_t length) {
  std::vector<std::uint8_t> b;
  b.reserve(12);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(magic >> (8 * i)));
  for (int i = 0; i < 2; ++i) b.push_back(static_cast<std::uint8_t>(version >> (8 * i)));
  for (int i = 0; i < 2; ++i) b.push_back(static_cast<std::uint8_t>(kind >> (8 * i)));
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
  return b;
}

TEST(Directory, MalformedFramesLeaveTheProcessRunning) {
  const auto report = testing_env::MakeDir("peer") / "report.txt";
  Peer peer({"PeerClass", "Sturdy", "--report", report.string()});
  HWND theirs = WaitForWindow(nullptr, "Sturdy");
  ASSERT_NE(theirs, nullptr);
  const auto socketPath = WindowsDir() / (std::to_string(peer.Pid()) + ".sock");
  using user::detail::kFrameMagic;

  // Pads the header with length bytes of 0xAB so the body is present but carries no meaning.
  auto withBody = [](std::vector<std::uint8_t> header, std::size_t n) {
    header.resize(header.size() + n, 0xAB);
    return header;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // The close-request cases use kind 2 with a 28-byte body, the size seen in the round trip test,
  // so 27 bytes is one short; kinds 0x80 and 0x81 belong to answers and are refused when sent as
  // requests.
  const Case cases[] = {
      {"text instead of a frame", std::vector<std::uint8_t>(40, 'A')},
      {"wrong magic", Header(0x12345678, 1, 1, 0)},
      {"wrong version", Header(kFrameMagic, 2, 1, 0)},
      {"unknown kind", Header(kFrameMagic, 1, 99, 0)},
      {"huge length", Header(kFrameMagic, 1, 1, 0xFFFFFFFF)},
      {"close request one byte short", withBody(Header(kFrameMagic, 1, 2, 27), 27)},
      {"a list answer sent as request", withBody(Header(kFrameMagic, 1, 0x81, 4), 4)},
      {"an answer sent as request", withBody(Header(kFrameMagic, 1, 0x80, 12), 12)},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(ClosedAfter(socketPath, c.bytes)) << c.name;
  }
  // A frame cut short, and a connection that says nothing: the asker hangs up.
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The header promises 28 body bytes but only 8 follow within the first 20 bytes before the
    // asker hangs up; the endpoint must drop this without waiting for the rest.
    auto partial = Header(kFrameMagic, 1, 2, 28);
    partial.resize(20);
    ASSERT_EQ(::send(fd, partial.data(), partial.size(), MSG_NOSIGNAL), 20);
    ::close(fd);
  }
  // A well-formed request for a window the process does not have.
  const HWND unknown = reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(theirs) + 1000);
  EXPECT_EQ(SendMessageA(unknown, WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(IsWindowVisible(unknown));

  // The peer is still listed and still ends cleanly on a close, showing that no malformed frame
  // stopped it.
  EXPECT_EQ(FindWindowA(nullptr, "Sturdy"), theirs);
  EXPECT_EQ(SendMessageA(theirs, WM_CLOSE, 0, 0), 0);
  EXPECT_EQ(peer.Wait(), 0);
}

TEST(Directory, ControlCommandsAndIconEventsRunOnTheOwnerThread) {
  const auto report = testing_env::MakeDir("peer") / "report.txt";
  Peer peer({"PeerClass", "Tray", "--icon", "--report", report.string()});
  HWND theirs = WaitForWindow(nullptr, "Tray");
  ASSERT_NE(theirs, nullptr);
  EXPECT_TRUE(directory::ClickControl(theirs, 1005));
  EXPECT_TRUE(directory::NotifyIconEvent(theirs, WM_LBUTTONDBLCLK));
  // Both calls are handled on the peer's own thread in the order sent; 515 is the value of
  // WM_LBUTTONDBLCLK, the event passed on.
  EXPECT_EQ(ReadFileLines(report),
            (std::vector<std::string>{"ready", "command 1005", "tray 1 515"}));
  SendMessageA(theirs, WM_CLOSE, 0, 0);
  EXPECT_EQ(peer.Wait(), 0);
}

TEST(DirectoryFrames, RequestsRoundTripAndBadHeadersAreRefused) {
  using namespace user::detail;
  Request request;
  request.kind = FrameKind::kSend;
  // The handle has bits above 32, so the round trip checks that all 64 bits are kept.
  request.hwnd = 0x1234500000001ULL;
  request.message = WM_CLOSE;
  request.wParam = 7;
  // A negative lParam must come back as -9, so the encoding keeps its sign.
  request.lParam = -9;
  const auto frame = EncodeRequest(request);
  ASSERT_EQ(frame.size(), kHeaderSize + 28);
  auto header = ParseHeader(std::span(frame.data(), kHeaderSize));
  ASSERT_TRUE(header);
  auto parsed = ParseRequest(*header, std::span(frame.data() + kHeaderSize, header->length));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->hwnd, request.hwnd);
  EXPECT_EQ(parsed->message, request.message);
  EXPECT_EQ(parsed->wParam, 7u);
  EXPECT_EQ(parsed->lParam, -9);

  std::vector<ListedWindow> windows(1);
  // A class name longer than kMaxText is cut to kMaxText when encoded, not refused.
  windows[0].className = std::string(kMaxText + 10, 'c');  // cut to the limit
  windows[0].caption = "Halvent";
  const auto list = EncodeList(windows);
  header = ParseHeader(std::span(list.data(), kHeaderSize));
  ASSERT_TRUE(header);
  auto listed = ParseList(*header, std::span(list.data() + kHeaderSize, header->length));
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].className.size(), kMaxText);
  EXPECT_EQ((*listed)[0].caption, "Halvent");
  // A list that claims more windows than it holds.
  auto truncated = list;
  // Changing the first body byte, where the window count begins, makes the list claim 2 windows
  // while holding 1, so parsing fails.
  truncated[kHeaderSize] = 2;
  EXPECT_FALSE(ParseList(*header, std::span(truncated.data() + kHeaderSize, header->length)));
}

}  // namespace
