// The TV status screen composed from the TV stand-in's automation objects
// and caught by a stand-in of the display server, compared pixel for pixel
// with the screen drawn directly from its parts.

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "clientkit/CanvasSurface.h"
#include "clientkit/FittedText.h"
#include "clientkit/ProgressBar.h"
#include "hosts/tv/TvAutomation.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/RunningObjects.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"
#include "platform/user/MessageBoxLog.h"
#include "plugins/telvane/internal/TvScreen.h"

namespace {

using telvane::HostLink;

class FixedSource : public tvhost::TvSource {
 public:
  bool Read(tvhost::TvState* state) override {
    if (!answers) return false;
    *state = tv;
    return true;
  }
  void Act(int) override {}

  tvhost::TvState tv;
  bool answers = true;
};

// The display server as far as the screen uses it: every picture handed to
// SetBitmap is kept as its pixels.
class CapturingServer final
    : public com::Object<CapturingServer, com::DispatchImpl<CapturingServer>> {
 public:
  static const com::InterfaceDesc& Interface() {
    static const com::InterfaceDesc desc{
        com::MakeGuid("{5D1A7E0B-3C2F-4E7A-9B61-0F8E2D4C6A13}"),
        "IServerStandIn",
        "",
        com::InterfaceKind::kDispinterface,
        com::kInterfaceDispatchable,
        {com::Method<&CapturingServer::SetBitmap>(18, "SetBitmap", {"picture"})}};
    return desc;
  }
  HRESULT SetBitmap(com::IDispatch* picture) {
    com::Ptr<gdi::IPicture> pic;
    gdi::OLE_HANDLE handle = 0;
    if (picture == nullptr ||
        com::FAILED(picture->QueryInterface(gdi::IID_IPicture, reinterpret_cast<void**>(&pic))) ||
        com::FAILED(pic->get_Handle(&handle))) {
      return com::E_INVALIDARG;
    }
    const auto* bitmap = gdi::BitmapOf(reinterpret_cast<HBITMAP>(std::uintptr_t{handle}));
    if (bitmap == nullptr) return com::E_INVALIDARG;
    frames.push_back(*bitmap);
    return com::S_OK;
  }
  std::vector<gdi::Bitmap> frames;
};

// What the screen should be: background, clock, and the given parts.
struct Expected {
  std::optional<std::string> number;
  std::optional<std::string> mainText;
  int extent = 0;
};

class TvScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    com::CoInitialize(nullptr);
    m_server = CapturingServer::Create();
    m_orvane.AttachDispatch(m_server.Get());
    user::ClearRecordedMessageBoxes();
  }
  void TearDown() override {
    m_link = HostLink{};
    if (m_cookie != 0) com::RevokeActiveObject(m_cookie, nullptr);
    com::CoUninitialize();
  }

  void RegisterTv() {
    m_app = tvhost::NewTvApplication(m_source);
    std::string error;
    ASSERT_TRUE(tvhost::RegisterTvApplication(m_app.Get(), &m_cookie, &error)) << error;
  }

  // Attaches (once) and composes one screen; the frame handed over, if any.
  std::optional<gdi::Bitmap> Compose() {
    if (!m_attached) telvane::AttachToHost(m_link);
    m_attached = true;
    const std::size_t before = m_server->frames.size();
    if (!telvane::ComposeTvScreen(m_link, m_orvane, m_clock, nullptr)) return std::nullopt;
    if (m_server->frames.size() != before + 1) return std::nullopt;
    return m_server->frames.back();
  }

  // Draws the expected screen with the clock text of the last composition
  // and compares; the first differing pixel is named.
  void ExpectScreen(const gdi::Bitmap& frame, const Expected& expected) const {
    clientkit::CanvasSurface canvas(telvane::kTelvaneBackground);
    const HDC dc = canvas.Dc();
    clientkit::DrawFittedText(dc, 100, -2, 128, 12, m_clock.c_str(), 54);
    if (expected.number)
      clientkit::DrawFittedText(dc, 56, -2, 99, 12, expected.number->c_str(), 54);
    if (expected.mainText)
      clientkit::DrawFittedText(dc, 0, 10, 128, 58, expected.mainText->c_str(), 54);
    if (expected.extent > 0) clientkit::DrawProgressBar(dc, expected.extent);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 128; ++x) {
        const bool black = gdi::GetPixel(dc, x, y) == RGB(0, 0, 0);
        ASSERT_EQ(frame.IsBlack(x, y), black) << "pixel (" << x << ", " << y << ")";
      }
    }
  }

  FixedSource m_source;
  com::Ptr<CapturingServer> m_server;
  clientkit::COrvaneX m_orvane;
  com::Ptr<com::IDispatch> m_app;
  DWORD m_cookie = 0;
  HostLink m_link;
  bool m_attached = false;
  std::string m_clock;
};

TEST_F(TvScreenTest, ProgressFromThePercentageText) {
  const struct {
    const char* name;
    const char* percentage;
    int extent;  // 0: no bar, not even its outline
  } cases[] = {
      {"full", "100", 125},  {"half", "50", 62},          {"zero", "0", 0},
      {"empty", "", 0},      {"not a number", "abc", 0},  {"leading blanks and tail", " 7.9%", 8},
      {"negative", "-5", 0}, {"beyond full", "250", 125},
  };
  m_source.tv.channelNumber = 3;
  m_source.tv.values["#TV.Now.title"] = "News";
  RegisterTv();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_source.tv.values["#TV.Now.Percentage"] = c.percentage;
    const auto frame = Compose();
    ASSERT_TRUE(frame);
    ExpectScreen(*frame, {"#3", "News", c.extent});
  }
  // Ticks: '100' fills every even column up to 124, '50' up to 62.
  EXPECT_EQ(telvane::ProgressTenths("100"), 1000);
  EXPECT_EQ(telvane::ProgressTenths("50"), 500);
  // Values too large for tenths saturate: a huge percentage only means "done".
  const struct {
    const char* text;
    long tenths;
  } huge[] = {
      {"922337203685477580", 9223372036854775800},
      {"922337203685477581", LONG_MAX},
      {"999999999999999999", LONG_MAX},
      {"99999999999999999999999", LONG_MAX},
      {"-922337203685477589", -LONG_MAX},
  };
  for (const auto& c : huge) EXPECT_EQ(telvane::ProgressTenths(c.text), c.tenths) << c.text;
}

TEST_F(TvScreenTest, PlaybackLabelsNumberAndTitle) {
  const struct {
    const char* name;
    bool dvd;
    bool media;
    Expected expected;
  } cases[] = {
      // A DVD while member 229 is false: the TV percentage (40) counts.
      {"dvd", true, false, {std::nullopt, "DVD Playback", 50}},
      // Media playback: "#percentage" (80) and no number.
      {"media", false, true, {std::nullopt, "Media Playback", 100}},
      {"tv", false, false, {"#12", "Tagesschau", 50}},
  };
  m_source.tv.channelNumber = 12;
  m_source.tv.values = {
      {"#TV.Now.title", "Tagesschau"}, {"#TV.Now.Percentage", "40"}, {"#percentage", "80"}};
  RegisterTv();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_source.tv.dvdPlayback = c.dvd;
    m_source.tv.mediaPlayback = c.media;
    const auto frame = Compose();
    ASSERT_TRUE(frame);
    ExpectScreen(*frame, c.expected);
  }
  // "#12" lies between x 56 and 99, right of the title tab.
  const auto frame = Compose();
  ASSERT_TRUE(frame);
  bool inked = false;
  for (int y = 0; y < 10; ++y) {
    for (int x = 41; x < 128; ++x) {
      if (x >= 56 && x < 100) inked = inked || frame->IsBlack(x, y);
      if (x < 56 && y > 0) {
        EXPECT_FALSE(frame->IsBlack(x, y)) << x << "," << y;
      }
    }
  }
  EXPECT_TRUE(inked);
}

TEST_F(TvScreenTest, LongTitleIsFittedIntoItsBox) {
  m_source.tv.channelNumber = 1;
  m_source.tv.values["#TV.Now.title"] =
      "The Long Documentary About Everything That Happened In The Twentieth Century, Part Two";
  RegisterTv();
  const auto frame = Compose();
  ASSERT_TRUE(frame);
  ExpectScreen(*frame, {"#1", m_source.tv.values["#TV.Now.title"], 0});
  int ink = 0;
  for (int y = 10; y < 58; ++y)
    for (int x = 0; x < 128; ++x) ink += frame->IsBlack(x, y) ? 1 : 0;
  EXPECT_GT(ink, 50) << "the title is drawn, smaller";
}

TEST_F(TvScreenTest, WithoutTheTvObjectOneMessageThenClockOnly) {
  for (int i = 0; i < 3; ++i) {
    const auto frame = Compose();
    ASSERT_TRUE(frame);
    ExpectScreen(*frame, {});
  }
  const auto boxes = user::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1U);
  EXPECT_EQ(boxes[0].text, "GetActiveObject failed");
  EXPECT_FALSE(m_link.application);
  EXPECT_FALSE(m_link.dataManager);
}

TEST_F(TvScreenTest, ObjectWithoutDataManagerReadsEmptyValues) {
  // A running object that is no TV: it has no member "DataManager".
  const auto server = CapturingServer::Create();
  m_app = com::Ptr<com::IDispatch>(server.Get());
  std::string error;
  ASSERT_TRUE(tvhost::RegisterTvApplication(m_app.Get(), &m_cookie, &error)) << error;
  telvane::AttachToHost(m_link);
  m_attached = true;
  const auto boxes = user::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1U);
  EXPECT_EQ(boxes[0].text, "Unable to get dispid of DataManager");
  EXPECT_TRUE(m_link.application);
  EXPECT_FALSE(m_link.dataManager);
  // Its members fail too: the refresh stops and hands nothing over.
  EXPECT_FALSE(Compose());
}

TEST_F(TvScreenTest, FailedReadSkipsTheRestOfTheRefresh) {
  m_source.tv.values["#TV.Now.title"] = "News";
  RegisterTv();
  ASSERT_TRUE(Compose());
  m_source.answers = false;
  EXPECT_FALSE(Compose()) << "nothing is handed over in that cycle";
  m_source.answers = true;
  const auto frame = Compose();
  ASSERT_TRUE(frame) << "the next refresh starts over";
  ExpectScreen(*frame, {"#0", "News", 0});
}

}  // namespace
