// The asking side of the window directory: one connection per request to
// the endpoint of the process that owns the window (Endpoint.cpp answers).

#include "platform/user/WindowDirectory.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "platform/file/UniqueFd.h"
#include "platform/user/core/Internal.h"
#include "platform/user/core/ThreadQueue.h"
#include "platform/user/core/Window.h"
#include "platform/user/dialogs/Internal.h"
#include "platform/user/directory/DirectoryFrames.h"
#include "platform/user/directory/Endpoint.h"
#include "platform/user/directory/Internal.h"

namespace user::directory {
namespace {

using namespace user::detail;

// A live process answers a list at once from its endpoint thread; one that
// does not within this time is left out of the search.
constexpr int kListTimeoutMs = 2000;
// Requests that run on a window's owner thread (except the close request,
// which waits as long as SendMessageA waits).
constexpr int kOwnerTimeoutMs = 10000;

// kPlain only polls the socket; kHandlingSends keeps this thread serving messages sent to its own
// windows while it waits.
enum class Waiting { kPlain, kHandlingSends };

using Fd = file::UniqueFd;

// Signal 0 delivers nothing; ESRCH means no such process, while EPERM would mean it exists under
// another user.
bool ProcessIsGone(pid_t pid) {
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Connects to the endpoint of `pid`; -1 when it has none. An entry nobody
// answers belongs to a dead process and is removed.
int Connect(const std::filesystem::path& dir, pid_t pid) {
  const std::string path = (dir / (std::to_string(pid) + ".sock")).string();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) {
    return -1;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  // The inode is recorded before connecting so that, after a failed connect, the entry is unlinked
  // only if it is still the same file, not a new endpoint that took the name meanwhile.
  struct stat before {};
  if (::lstat(path.c_str(), &before) != 0) {
    return -1;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return -1;
  }
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    const int error = errno;
    ::close(fd);
    struct stat now {};
    // Refusal means nobody listens on the name; endpoints listen before renaming into place, so
    // that only happens once the owner has died.
    if ((error == ECONNREFUSED || ProcessIsGone(pid)) && ::lstat(path.c_str(), &now) == 0 &&
        now.st_ino == before.st_ino) {
      ::unlink(path.c_str());
    }
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

// Each stall waits for POLLOUT at most kListTimeoutMs; a timeout or any error other than EINTR
// fails the whole request.
bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, kListTimeoutMs) <= 0) {
          return false;
        }
        continue;
      }
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

struct Frame {
  FrameHeader header;
  std::vector<std::uint8_t> body;
};

// Reads one answer frame. While waiting for an answer that an owner thread
// gives, the calling thread keeps handling what is sent to its own windows:
// the other process may be waiting for this thread at the same time.
std::optional<Frame> ReadFrame(int fd, Waiting waiting, int timeoutMs) {
  // A timeoutMs of -1 leaves `left` at -1, so the wait has no limit; with 2000 and 1500 ms already
  // spent, the next wait gets 500.
  std::vector<std::uint8_t> in;
  std::optional<FrameHeader> header;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int left = -1;
    if (timeoutMs >= 0) {
      left = static_cast<int>(
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
              .count());
      if (left <= 0) {
        return std::nullopt;
      }
    }
    if (waiting == Waiting::kHandlingSends) {
      auto queue = ThreadQueue::Current();
      // A thread with no message queue cannot wait this way, and the request fails.
      if (!queue || !queue->WaitHandlingSends([] { return false; }, fd, left)) {
        return std::nullopt;
      }
    } else {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, left) <= 0) {
        return std::nullopt;
      }
    }
    std::array<std::uint8_t, 4096> buffer{};
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      continue;
    }
    if (n <= 0) {
      return std::nullopt;  // the process or its window went away
    }
    in.insert(in.end(), buffer.begin(), buffer.begin() + n);
    if (!header && in.size() >= kHeaderSize) {
      header = ParseHeader(std::span(in.data(), kHeaderSize));
      if (!header) {
        return std::nullopt;
      }
    }
    if (header && in.size() >= kHeaderSize + header->length) {
      // Bytes beyond the frame mean more than one answer arrived, and the reply is rejected.
      if (in.size() != kHeaderSize + header->length) {
        return std::nullopt;
      }
      return Frame{*header, std::vector<std::uint8_t>(in.begin() + kHeaderSize, in.end())};
    }
  }
}

// The target process is found from the handle itself; each call opens its own connection, and the
// Fd closes it on every return path.
std::optional<Reply> Ask(HWND hwnd, const Request& request, Waiting waiting, int timeoutMs) {
  const pid_t pid = HandleProcess(hwnd);
  const auto dir = DirectoryFolder();
  if (pid <= 0 || dir.empty()) {
    return std::nullopt;
  }
  Fd fd(Connect(dir, pid));
  if (fd.Get() < 0 || !WriteAll(fd.Get(), EncodeRequest(request))) {
    return std::nullopt;
  }
  auto frame = ReadFrame(fd.Get(), waiting, timeoutMs);
  if (!frame) {
    return std::nullopt;
  }
  return ParseReply(frame->header, frame->body);
}

Request MakeRequest(FrameKind kind, HWND hwnd) {
  Request request;
  request.kind = kind;
  request.hwnd = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(hwnd));
  return request;
}

bool IsOk(const std::optional<Reply>& reply) {
  return reply && reply->status == ReplyStatus::kOk;
}

// A process that does not answer within kListTimeoutMs, or sends a malformed list, contributes no
// windows.
void ListProcess(const std::filesystem::path& dir, pid_t pid, std::vector<ListedWindow>* all) {
  Fd fd(Connect(dir, pid));
  if (fd.Get() < 0 || !WriteAll(fd.Get(), EncodeRequest(MakeRequest(FrameKind::kList, nullptr)))) {
    return;
  }
  auto frame = ReadFrame(fd.Get(), Waiting::kPlain, kListTimeoutMs);
  if (!frame) {
    return;
  }
  auto listed = ParseList(frame->header, frame->body);
  if (!listed) {
    return;
  }
  for (auto& window : *listed) {
    // A process answers for its own windows only.
    if (HandleProcess(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window.hwnd))) == pid) {
      // The pid the process reported is replaced by the pid its socket name gave.
      window.pid = static_cast<std::uint32_t>(pid);
      all->push_back(std::move(window));
    }
  }
}

// "1234.sock" with ".sock" gives 1234; "abc.sock", ".sock", more than 10 digits, 0 or a value
// above 0x7FFFFFFF give nothing.
std::optional<pid_t> PidOfEntry(const std::string& name, const char* suffix) {
  const std::size_t suffixLength = std::strlen(suffix);
  if (name.size() <= suffixLength || name.size() > 10 + suffixLength ||
      name.compare(name.size() - suffixLength, suffixLength, suffix) != 0) {
    return std::nullopt;
  }
  const std::string digits = name.substr(0, name.size() - suffixLength);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const long value = std::stol(digits);
  if (value <= 0 || value > 0x7FFFFFFF) {
    return std::nullopt;
  }
  return static_cast<pid_t>(value);
}

}  // namespace

// This process's windows come straight from the window table; its own socket is skipped so they
// are not listed twice.
std::vector<WindowInfo> ListWindows() {
  std::vector<ListedWindow> all;
  {
    auto& table = WindowTable::Get();
    std::lock_guard lock(table.Mutex());
    for (auto& e : table.TopLevelEntries()) {
      all.push_back(ListedWindow{e.handle, e.createdNs, e.pid, e.visible, std::move(e.className),
                                 std::move(e.caption)});
    }
  }
  const auto dir = DirectoryFolder();
  if (!dir.empty()) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      const std::string name = entry.path().filename().string();
      if (auto pid = PidOfEntry(name, ".sock")) {
        if (*pid != ::getpid()) {
          ListProcess(dir, *pid, &all);
        }
      } else if (name.size() > 1 && name[0] == '.') {
        // A process that died while opening its entry.
        if (auto tempPid = PidOfEntry(name.substr(1), ".tmp"); tempPid && ProcessIsGone(*tempPid)) {
          ::unlink(entry.path().c_str());
        }
      }
    }
  }
  // Newest createdNs first, ties broken by the larger handle, so the order does not depend on
  // directory order.
  std::stable_sort(all.begin(), all.end(), [](const ListedWindow& a, const ListedWindow& b) {
    return a.createdNs != b.createdNs ? a.createdNs > b.createdNs : a.hwnd > b.hwnd;
  });
  std::vector<WindowInfo> list;
  list.reserve(all.size());
  for (auto& w : all) {
    list.push_back(WindowInfo{reinterpret_cast<HWND>(static_cast<std::uintptr_t>(w.hwnd)), w.pid,
                              std::move(w.className), std::move(w.caption), w.visible});
  }
  return list;
}

// A message that cannot cross processes returns 0 without contacting anyone. The wait has no limit
// but keeps handling sends, so two processes sending to each other's windows can each serve the
// other.
LRESULT SendMessageTo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsLocalHandle(hwnd)) {
    return SendMessageA(hwnd, msg, wParam, lParam);
  }
  if (!CrossesProcesses(msg)) {
    return 0;
  }
  Request request = MakeRequest(FrameKind::kSend, hwnd);
  request.message = msg;
  request.wParam = CarriedWParam(msg, wParam);
  auto reply = Ask(hwnd, request, Waiting::kHandlingSends, -1);
  // A failure or kNoWindow also gives 0, the same as a real 0 result.
  return IsOk(reply) ? static_cast<LRESULT>(reply->value) : 0;
}

bool PostMessageTo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsLocalHandle(hwnd)) {
    return PostMessageA(hwnd, msg, wParam, lParam) != FALSE;
  }
  if (!CrossesProcesses(msg)) {
    return false;
  }
  Request request = MakeRequest(FrameKind::kPost, hwnd);
  request.message = msg;
  request.wParam = CarriedWParam(msg, wParam);
  // The short timeout suffices because the endpoint answers a post at once on its own thread.
  return IsOk(Ask(hwnd, request, Waiting::kPlain, kListTimeoutMs));
}

bool ShowWindowOf(HWND hwnd, int command) {
  if (IsLocalHandle(hwnd)) {
    return ShowWindow(hwnd, command) != FALSE;
  }
  Request request = MakeRequest(FrameKind::kShow, hwnd);
  request.number = command;
  auto reply = Ask(hwnd, request, Waiting::kHandlingSends, kOwnerTimeoutMs);
  // The value is ShowWindowHere's own result, after completeOwner removed the added 1.
  return IsOk(reply) && reply->value != 0;
}

bool IsWindowVisibleOf(HWND hwnd) {
  if (IsLocalHandle(hwnd)) {
    return IsWindowVisible(hwnd) != FALSE;
  }
  // Answered at once from the endpoint thread, so the short timeout applies.
  auto reply = Ask(hwnd, MakeRequest(FrameKind::kIsVisible, hwnd), Waiting::kPlain, kListTimeoutMs);
  return IsOk(reply) && reply->value != 0;
}

bool ClickControl(HWND dialog, int childId) {
  if (IsLocalHandle(dialog)) {
    // A local dialog still has the click run on its owner thread through RunOnOwner.
    return RunOnOwner(dialog, [=] { return ClickHere(dialog, childId); }) != 0;
  }
  Request request = MakeRequest(FrameKind::kClick, dialog);
  request.number = childId;
  // kOk alone means success; the owner's 2 has become value 1.
  return IsOk(Ask(dialog, request, Waiting::kHandlingSends, kOwnerTimeoutMs));
}

bool SetControlText(HWND dialog, int childId, const std::string& text) {
  if (IsLocalHandle(dialog)) {
    return RunOnOwner(dialog, [=] { return SetTextHere(dialog, childId, text); }) != 0;
  }
  Request request = MakeRequest(FrameKind::kSetText, dialog);
  request.number = childId;
  request.text = text;
  return IsOk(Ask(dialog, request, Waiting::kHandlingSends, kOwnerTimeoutMs));
}

bool NotifyIconEvent(HWND hwnd, UINT mouseMessage) {
  if (IsLocalHandle(hwnd)) {
    return RunOnOwner(hwnd, [=] { return NotifyIconHere(hwnd, mouseMessage); }) != 0;
  }
  Request request = MakeRequest(FrameKind::kTray, hwnd);
  request.message = mouseMessage;
  return IsOk(Ask(hwnd, request, Waiting::kHandlingSends, kOwnerTimeoutMs));
}

VerbRequest RequestControlVerb(HWND dialog, int childId, LONG verb) {
  LRESULT answer = 0;
  if (IsLocalHandle(dialog)) {
    answer = RunOnOwner(dialog, [=] { return VerbHere(dialog, childId, verb); });
  } else {
    Request request = MakeRequest(FrameKind::kVerb, dialog);
    request.number = childId;
    request.verb = verb;
    const std::optional<Reply> reply =
        Ask(dialog, request, Waiting::kHandlingSends, kOwnerTimeoutMs);
    // Adds back the 1 that completeOwner removed, so both paths switch on VerbHere's own codes;
    // any failure gives 0 and ends in kNoWindow.
    answer = reply && reply->status == ReplyStatus::kOk ? 1 + reply->value : 0;
  }
  switch (answer) {
    case kVerbStarted:
      return VerbRequest::kStarted;
    case kVerbNoControl:
      return VerbRequest::kNoControl;
    case kVerbNoVerbs:
      return VerbRequest::kNoVerbs;
    default:
      return VerbRequest::kNoWindow;
  }
}

}  // namespace user::directory
