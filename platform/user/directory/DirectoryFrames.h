#pragma once
// Internal: the frames that processes of the suite exchange on the window
// directory's sockets. A frame is a 12-byte header (magic, version, kind,
// body length; little-endian) and a body whose size is fixed per kind,
// except the window list. Every frame that arrives is length-checked before
// anything in it is used.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace user::detail {

inline constexpr std::uint32_t kFrameMagic = 0x44575856;  // "VXWD"
inline constexpr std::uint16_t kFrameVersion = 1;
inline constexpr std::size_t kHeaderSize = 12;
// A list answer: at most this many windows, names and captions of at most
// kMaxText bytes each.
inline constexpr std::uint32_t kMaxListed = 4096;
inline constexpr std::uint32_t kMaxText = 4096;
// Requests are small and fixed, but for the text of a control: window,
// child id and a text of at most kMaxText bytes.
inline constexpr std::uint32_t kMinSetTextBody = 16;
inline constexpr std::uint32_t kMaxRequestBody = kMinSetTextBody + kMaxText;
inline constexpr std::uint32_t kMaxReplyBody = 4 + kMaxListed * (29 + 2 * kMaxText);

enum class FrameKind : std::uint16_t {
  kList = 1,       // which top-level windows do you have?
  kSend = 2,       // send a message (see CrossesProcesses) and answer with its result
  kPost = 3,       // post a message (see CrossesProcesses)
  kShow = 4,       // ShowWindow
  kIsVisible = 5,  // IsWindowVisible
  kClick = 6,      // a dialog control's command
  kTray = 7,       // a mouse event on a window's notification icon
  kSetText = 8,    // the text of a dialog's control, as if typed (an edit box's change follows)
  kVerb = 9,       // a verb of the object a dialog's control hosts
  kReply = 0x80,   // the answer to any but kList
  kListReply = 0x81,
};

// The messages that travel to a window of another process: the close request
// (its parameters are not carried) and the power broadcast (wParam, the event
// code, is; lParam is not). Nothing else can be carried, since other
// messages' parameters may be pointers into the sender's memory.
inline bool CrossesProcesses(std::uint32_t message) {
  return message == 0x0010 /* WM_CLOSE */ || message == 0x0218 /* WM_POWERBROADCAST */;
}
inline std::uint64_t CarriedWParam(std::uint32_t message, std::uint64_t wParam) {
  return message == 0x0218 ? wParam : 0;
}

struct FrameHeader {
  FrameKind kind{};
  std::uint32_t length = 0;
};

// A request to the process that owns `hwnd`.
struct Request {
  FrameKind kind{};
  std::uint64_t hwnd = 0;
  std::uint32_t message = 0;  // kSend, kPost: the message; kTray: the mouse message
  std::int32_t number = 0;    // kShow: the command; kClick, kSetText, kVerb: the child id
  std::int32_t verb = 0;      // kVerb: the verb
  std::uint64_t wParam = 0;
  std::int64_t lParam = 0;
  std::string text;  // kSetText: the new text
};

enum class ReplyStatus : std::int32_t { kOk = 0, kNoWindow = 1, kRefused = 2 };

struct Reply {
  ReplyStatus status = ReplyStatus::kOk;
  std::int64_t value = 0;
};

struct ListedWindow {
  std::uint64_t hwnd = 0;
  std::uint64_t createdNs = 0;
  std::uint32_t pid = 0;
  bool visible = false;
  std::string className;
  std::string caption;
};

// Header checks: magic, version, a known kind, and a length within the
// limit of that kind (requests are fixed-size).
std::optional<FrameHeader> ParseHeader(std::span<const std::uint8_t> bytes);

std::vector<std::uint8_t> EncodeRequest(const Request& request);
std::optional<Request> ParseRequest(const FrameHeader& header, std::span<const std::uint8_t> body);

std::vector<std::uint8_t> EncodeReply(const Reply& reply);
std::optional<Reply> ParseReply(const FrameHeader& header, std::span<const std::uint8_t> body);

// Names and captions longer than kMaxText are cut; windows past kMaxListed
// are left out.
std::vector<std::uint8_t> EncodeList(const std::vector<ListedWindow>& windows);
std::optional<std::vector<ListedWindow>> ParseList(const FrameHeader& header,
                                                   std::span<const std::uint8_t> body);

}  // namespace user::detail
