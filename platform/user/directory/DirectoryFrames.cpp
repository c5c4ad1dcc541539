/*
 * Encodes and decodes the frames that carry directory requests, replies and window lists between
 * processes. A frame is a header of magic, version, kind and body length (4, 2, 2 and 4 bytes,
 * little-endian) followed by the body. Writer builds a body and wraps it with Frame, and Reader
 * walks a body with a bounds check on every read. A receiver first runs ParseHeader, which checks
 * magic, version and the length each kind allows. It then reads that many body bytes and hands
 * header and body to ParseRequest, ParseReply or ParseList, each of which refuses short bodies,
 * trailing bytes and out-of-range fields.
 */
#include "platform/user/directory/DirectoryFrames.h"

#include <algorithm>

namespace user::detail {
namespace {

class Writer {
 public:
  void U8(std::uint8_t v) { m_bytes.push_back(v); }
  void U16(std::uint16_t v) { Put(v, 2); }
  void U32(std::uint32_t v) { Put(v, 4); }
  void U64(std::uint64_t v) { Put(v, 8); }
  // Writes a 32-bit byte count, then the raw bytes with no terminator; longer text is cut to
  // kMaxText, which Reader::Text also enforces.
  void Text(const std::string& text) {
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), kMaxText));
    U32(n);
    m_bytes.insert(m_bytes.end(), text.begin(), text.begin() + n);
  }
  // The header's length is the body's byte count at this call, so the whole body must be written
  // first.
  std::vector<std::uint8_t> Frame(FrameKind kind) {
    std::vector<std::uint8_t> frame;
    frame.reserve(kHeaderSize + m_bytes.size());
    Writer header;
    header.U32(kFrameMagic);
    header.U16(kFrameVersion);
    header.U16(static_cast<std::uint16_t>(kind));
    header.U32(static_cast<std::uint32_t>(m_bytes.size()));
    frame = std::move(header.m_bytes);
    frame.insert(frame.end(), m_bytes.begin(), m_bytes.end());
    return frame;
  }

 private:
  // Low byte first: U16(0x1234) appends 0x34 then 0x12.
  void Put(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) {
      m_bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
  }
  std::vector<std::uint8_t> m_bytes;
};

// Reads little-endian values; every read checks what is left.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
  // The comma expression stores into *v only when Get succeeded; on a short read *v is left
  // untouched.
  bool U8(std::uint8_t* v) {
    std::uint64_t x = 0;
    return Get(&x, 1) && (*v = static_cast<std::uint8_t>(x), true);
  }
  bool U16(std::uint16_t* v) {
    std::uint64_t x = 0;
    return Get(&x, 2) && (*v = static_cast<std::uint16_t>(x), true);
  }
  bool U32(std::uint32_t* v) {
    std::uint64_t x = 0;
    return Get(&x, 4) && (*v = static_cast<std::uint32_t>(x), true);
  }
  bool U64(std::uint64_t* v) { return Get(v, 8); }
  // The length is checked against both kMaxText and the bytes left before anything is copied.
  bool Text(std::string* text) {
    std::uint32_t n = 0;
    if (!U32(&n) || n > kMaxText || n > Left()) {
      return false;
    }
    text->assign(reinterpret_cast<const char*>(m_bytes.data() + m_pos), n);
    m_pos += n;
    return true;
  }
  std::size_t Left() const { return m_bytes.size() - m_pos; }

 private:
  // Assembles the value low byte first, so bytes 34 12 read as 0x1234; the position moves only on
  // success.
  bool Get(std::uint64_t* v, std::size_t n) {
    if (Left() < n) {
      return false;
    }
    std::uint64_t x = 0;
    for (std::size_t i = 0; i < n; ++i) {
      x |= static_cast<std::uint64_t>(m_bytes[m_pos + i]) << (8 * i);
    }
    m_pos += n;
    *v = x;
    return true;
  }
  std::span<const std::uint8_t> m_bytes;
  std::size_t m_pos = 0;
};

// The body size of each fixed-size kind; -1 for the list answer, -3 for the
// text request.
long BodySize(FrameKind kind) {
  // The fixed sizes follow the encoded fields: send/post 8+4+8+8=28, show/click/tray 8+4=12, reply
  // 4+8=12, is-visible 8, verb 8+4+4=16; list requests have no body. Any other kind value gives -2
  // and is refused.
  switch (kind) {
    case FrameKind::kList:
      return 0;
    case FrameKind::kSend:
    case FrameKind::kPost:
      return 28;
    case FrameKind::kShow:
    case FrameKind::kClick:
    case FrameKind::kTray:
    case FrameKind::kReply:
      return 12;
    case FrameKind::kIsVisible:
      return 8;
    case FrameKind::kVerb:
      return 16;
    case FrameKind::kListReply:
      return -1;
    case FrameKind::kSetText:
      return -3;
  }
  return -2;
}

}  // namespace

std::optional<FrameHeader> ParseHeader(std::span<const std::uint8_t> bytes) {
  Reader reader(bytes);
  std::uint32_t magic = 0;
  std::uint16_t version = 0;
  std::uint16_t kind = 0;
  std::uint32_t length = 0;
  if (!reader.U32(&magic) || !reader.U16(&version) || !reader.U16(&kind) || !reader.U32(&length) ||
      magic != kFrameMagic || version != kFrameVersion) {
    return std::nullopt;
  }
  // The kind is read as a raw 16-bit number, so values outside the enum reach the -2 case here.
  const long size = BodySize(static_cast<FrameKind>(kind));
  // Fixed kinds need an exact length; a list answer is capped by kMaxReplyBody, and a set-text
  // body must lie between kMinSetTextBody and kMaxRequestBody.
  if (size == -2 || (size >= 0 && length != static_cast<std::uint32_t>(size)) ||
      (size == -1 && length > kMaxReplyBody) ||
      (size == -3 && (length < kMinSetTextBody || length > kMaxRequestBody))) {
    return std::nullopt;
  }
  return FrameHeader{static_cast<FrameKind>(kind), length};
}

// The field order in each case must match the reads in ParseRequest; lParam travels as its 64-bit
// two's-complement bits and number as 32 bits.
std::vector<std::uint8_t> EncodeRequest(const Request& request) {
  Writer w;
  switch (request.kind) {
    case FrameKind::kList:
      break;
    case FrameKind::kSend:
    case FrameKind::kPost:
      w.U64(request.hwnd);
      w.U32(request.message);
      w.U64(request.wParam);
      w.U64(static_cast<std::uint64_t>(request.lParam));
      break;
    case FrameKind::kShow:
    case FrameKind::kClick:
      w.U64(request.hwnd);
      w.U32(static_cast<std::uint32_t>(request.number));
      break;
    case FrameKind::kTray:
      w.U64(request.hwnd);
      w.U32(request.message);
      break;
    case FrameKind::kIsVisible:
      w.U64(request.hwnd);
      break;
    case FrameKind::kVerb:
      w.U64(request.hwnd);
      w.U32(static_cast<std::uint32_t>(request.number));
      w.U32(static_cast<std::uint32_t>(request.verb));
      break;
    case FrameKind::kSetText:
      w.U64(request.hwnd);
      w.U32(static_cast<std::uint32_t>(request.number));
      w.Text(request.text);
      break;
    default:
      break;
  }
  return w.Frame(request.kind);
}

std::optional<Request> ParseRequest(const FrameHeader& header, std::span<const std::uint8_t> body) {
  // The body must be exactly as long as the header said, before any field is read.
  if (body.size() != header.length) {
    return std::nullopt;
  }
  Reader r(body);
  Request request;
  request.kind = header.kind;
  std::uint32_t number = 0;
  std::uint64_t lParam = 0;
  bool ok = false;
  switch (header.kind) {
    case FrameKind::kList:
      ok = true;
      break;
    case FrameKind::kSend:
    case FrameKind::kPost:
      ok = r.U64(&request.hwnd) && r.U32(&request.message) && r.U64(&request.wParam) &&
           r.U64(&lParam);
      // The cast back restores negative values: -1 goes out as 0xFFFFFFFFFFFFFFFF and reads back
      // as -1.
      request.lParam = static_cast<std::int64_t>(lParam);
      break;
    case FrameKind::kShow:
    case FrameKind::kClick:
      ok = r.U64(&request.hwnd) && r.U32(&number);
      request.number = static_cast<std::int32_t>(number);
      break;
    case FrameKind::kTray:
      ok = r.U64(&request.hwnd) && r.U32(&request.message);
      break;
    case FrameKind::kIsVisible:
      ok = r.U64(&request.hwnd);
      break;
    case FrameKind::kVerb: {
      std::uint32_t verb = 0;
      ok = r.U64(&request.hwnd) && r.U32(&number) && r.U32(&verb);
      request.number = static_cast<std::int32_t>(number);
      request.verb = static_cast<std::int32_t>(verb);
      break;
    }
    case FrameKind::kSetText:
      ok = r.U64(&request.hwnd) && r.U32(&number) && r.Text(&request.text);
      request.number = static_cast<std::int32_t>(number);
      break;
    default:
      return std::nullopt;
  }
  // Leftover bytes are refused, for instance a set-text body whose text length prefix is shorter
  // than what follows.
  if (!ok || r.Left() != 0) {
    return std::nullopt;
  }
  return request;
}

std::vector<std::uint8_t> EncodeReply(const Reply& reply) {
  Writer w;
  // Status and value make the 12-byte body that BodySize expects for a reply.
  w.U32(static_cast<std::uint32_t>(reply.status));
  w.U64(static_cast<std::uint64_t>(reply.value));
  return w.Frame(FrameKind::kReply);
}

std::optional<Reply> ParseReply(const FrameHeader& header, std::span<const std::uint8_t> body) {
  if (header.kind != FrameKind::kReply || body.size() != header.length) {
    return std::nullopt;
  }
  Reader r(body);
  std::uint32_t status = 0;
  std::uint64_t value = 0;
  // Only statuses 0 to 2 are accepted from the wire, so the cast to ReplyStatus stays in range.
  if (!r.U32(&status) || !r.U64(&value) || r.Left() != 0 || status > 2) {
    return std::nullopt;
  }
  return Reply{static_cast<ReplyStatus>(status), static_cast<std::int64_t>(value)};
}

std::vector<std::uint8_t> EncodeList(const std::vector<ListedWindow>& windows) {
  Writer w;
  // Windows past kMaxListed are dropped, and the count written is the capped one, so the parser's
  // count check agrees.
  const auto count = std::min<std::size_t>(windows.size(), kMaxListed);
  w.U32(static_cast<std::uint32_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const auto& window = windows[i];
    w.U64(window.hwnd);
    w.U64(window.createdNs);
    w.U32(window.pid);
    w.U8(window.visible ? 1 : 0);
    w.Text(window.className);
    w.Text(window.caption);
  }
  return w.Frame(FrameKind::kListReply);
}

std::optional<std::vector<ListedWindow>> ParseList(const FrameHeader& header,
                                                   std::span<const std::uint8_t> body) {
  if (header.kind != FrameKind::kListReply || body.size() != header.length) {
    return std::nullopt;
  }
  Reader r(body);
  std::uint32_t count = 0;
  // The count is checked before the loop, so a forged large count cannot drive it; a short body
  // still fails on the first missing field.
  if (!r.U32(&count) || count > kMaxListed) {
    return std::nullopt;
  }
  std::vector<ListedWindow> windows;
  for (std::uint32_t i = 0; i < count; ++i) {
    ListedWindow window;
    std::uint8_t visible = 0;
    // The visible byte must be 0 or 1; any other value refuses the whole list.
    if (!r.U64(&window.hwnd) || !r.U64(&window.createdNs) || !r.U32(&window.pid) ||
        !r.U8(&visible) || visible > 1 || !r.Text(&window.className) || !r.Text(&window.caption)) {
      return std::nullopt;
    }
    window.visible = visible != 0;
    windows.push_back(std::move(window));
  }
  if (r.Left() != 0) {
    return std::nullopt;
  }
  return windows;
}

}  // namespace user::detail
