// The control created through the registry, driving a real varnex-lcd: what
// its glass shows and which reports it received after pictures, failed
// pictures, switch-offs and releases; remote codes, typed characters and
// form events at the client's sink; a second control in the same process.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>

#include "platform/com/Com.h"
#include "platform/com/OleWindow.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/StdFont.h"
#include "platform/hid/tests/MessagePump.h"
#include "platform/user/ControlHost.h"
#include "platform/user/Messages.h"
#include "platform/user/User.h"
#include "platform/user/WindowSurface.h"
#include "server/internal/OrvaneXIds.h"
#include "server/tests/LcdProcess.h"
#include "server/tests/OrvaneXSupport.h"
#include "testing/RegisteredModule.h"

namespace {

using namespace orvane;
using namespace server_test;
using hid_test::PumpPending;
using hid_test::PumpUntil;

// Handles messages for a while without waiting for anything in particular.
void SettleReadingThread() {
  PumpUntil([] { return false; }, std::chrono::milliseconds(300));
}

const Report kIicOff = {0x01, 0, 0, 0, 0, 0, 0, 0};
const Report kLcdOff = {0x04, 0, 0, 0, 0, 0, 0, 0};

// Sum of the data bytes that the data reports among `reports` carry.
int DataBytes(const std::vector<Report>& reports) {
  int bytes = 0;
  for (const Report& r : reports) {
    if (r.size() == 8 && r[0] == 0x05 && (r[1] & 0x80) != 0) bytes += r[1] & 0x3F;
  }
  return bytes;
}

// A foreign picture object whose persisted form announces a bitmap file but
// carries a damaged one.
class DamagedPicture final
    : public com::Object<DamagedPicture, com::DispatchImpl<DamagedPicture>, com::IPersistStream> {
 public:
  static const com::InterfaceDesc& Interface() {
    static const com::InterfaceDesc desc{gdi::IID_IPictureDisp,
                                         "IPictureDisp",
                                         "",
                                         com::InterfaceKind::kDispinterface,
                                         com::kInterfaceDispatchable,
                                         {}};
    return desc;
  }
  HRESULT GetClassID(com::CLSID* clsid) override {
    *clsid = gdi::CLSID_StdPicture;
    return com::S_OK;
  }
  HRESULT IsDirty() override { return com::S_FALSE; }
  HRESULT Load(com::IStream*) override { return com::E_NOTIMPL; }
  HRESULT Save(com::IStream* stream, BOOL) override {
    const BYTE bytes[] = {0x6C, 0x74, 0, 0, 14, 0, 0, 0,    'B',  'M', 0xFF,
                          0xFF, 0,    0, 0, 0,  0, 0, 0xFF, 0xFF, 0,   0};
    return stream->Write(bytes, sizeof bytes, nullptr);
  }
  HRESULT GetSizeMax(com::ULARGE_INTEGER* size) override {
    size->QuadPart = 22;
    return com::S_OK;
  }
};

class OrvaneXTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_lcd.Running());
    ASSERT_FALSE(testing_env::RegisterModule(ORVANE_PATH).empty());
    ASSERT_EQ(com::CoInitialize(nullptr), com::S_OK);
  }
  void TearDown() override {
    com::CoFreeUnusedLibraries();
    com::CoUninitialize();
  }

  // A new control, its start-up over (the device claimed and cleared, the
  // first change notification handled).
  com::Ptr<com::IDispatch> NewControl() {
    com::Ptr<com::IDispatch> control = testing_env::NewRegisteredControl(kClsidOrvaneX);
    PumpPending();
    return control;
  }

  // The reports received since the last call.
  std::vector<Report> NewReports() {
    std::vector<Report> all = m_lcd.Reports();
    std::vector<Report> fresh(all.begin() + static_cast<std::ptrdiff_t>(m_seen), all.end());
    m_seen = all.size();
    return fresh;
  }

  LcdProcess m_lcd;
  std::size_t m_seen = 0;
};

TEST_F(OrvaneXTest, PicturesReachTheGlassTurnedAndOnlyChangedBytesAreSent) {
  com::Ptr<com::IDispatch> control = NewControl();
  ASSERT_TRUE(control);
  LcdProcess::State state = m_lcd.Read();
  EXPECT_EQ(state.fields["lcd"], "on");
  EXPECT_EQ(state.glass.LitCount(), 0u);
  NewReports();

  // The picture's pixel (0, 0) lights the display's column 127, row 63.
  const auto corner = MonoPicture(128, 64, {{0, 0}});
  ASSERT_EQ(CallSetBitmap(control.Get(), corner.Get()), com::S_OK);
  EXPECT_EQ(m_lcd.Read().glass, TurnedGlass({{0, 0}}));
  std::vector<Report> sent = NewReports();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[sent.size() - 2], (Report{0x05, 0x03, 0xC0, 0x7F, 0xBF, 0, 0, 0}));
  EXPECT_EQ(sent.back()[0], 0x05);
  EXPECT_EQ(sent.back()[1], 0x81);
  EXPECT_EQ(sent.back()[2], 0x80);

  // The same picture again sends nothing; one more pixel sends one byte.
  ASSERT_EQ(CallSetBitmap(control.Get(), MonoPicture(128, 64, {{0, 0}}).Get()), com::S_OK);
  EXPECT_TRUE(NewReports().empty());
  ASSERT_EQ(CallSetBitmap(control.Get(), MonoPicture(128, 64, {{0, 0}, {10, 20}}).Get()),
            com::S_OK);
  EXPECT_EQ(DataBytes(NewReports()), 1);
  EXPECT_EQ(m_lcd.Read().glass, TurnedGlass({{0, 0}, {10, 20}}));

  // From another thread of the client, through the same pointer.
  std::thread drawing([&] {
    EXPECT_EQ(CallSetBitmap(control.Get(), MonoPicture(128, 64, {{64, 32}}).Get()), com::S_OK);
  });
  drawing.join();
  EXPECT_EQ(m_lcd.Read().glass, TurnedGlass({{64, 32}}));
}

TEST_F(OrvaneXTest, OnePixelPictureSendsEveryByteAndLightsOnePixelAtMost) {
  com::Ptr<com::IDispatch> control = NewControl();
  ASSERT_EQ(CallSetBitmap(control.Get(), MonoPicture(128, 64, {{5, 5}, {100, 60}}).Get()),
            com::S_OK);
  NewReports();
  ASSERT_EQ(CallSetBitmap(control.Get(), MonoPicture(1, 1, {{0, 0}}).Get()), com::S_OK);
  EXPECT_EQ(DataBytes(NewReports()), 128 * 8);
  lcdmodule::Glass one;
  one.Set(0, 0, true);
  EXPECT_EQ(m_lcd.Read().glass, one);

  // The clients' blank: a white 1 × 1 picture darkens everything.
  ASSERT_EQ(CallSetBitmap(control.Get(), MonoPicture(1, 1, {}).Get()), com::S_OK);
  EXPECT_EQ(m_lcd.Read().glass.LitCount(), 0u);
}

// A window that only holds the hosted control.
LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return user::DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The host's pixels against a picture of `width` × `height` with `black`
// pixels: each pixel of the host at 1:1 from its corner, clipped to the
// form's 128 × 64, and the form's face around it. Empty when all match,
// else the first pixel that does not.
std::string HostShows(HWND host, int width, int height,
                      const std::set<std::pair<int, int>>& black) {
  const gdi::Bitmap* pixels = gdi::BitmapOf(user::GetWindowSurface(host));
  if (pixels == nullptr) return "no surface";
  for (int y = 0; y < pixels->Height(); ++y) {
    for (int x = 0; x < pixels->Width(); ++x) {
      COLORREF want = user::kDialogFace;
      if (x < std::min(width, 128) && y < std::min(height, 64)) {
        want = black.count({x, y}) != 0 ? RGB(0, 0, 0) : RGB(255, 255, 255);
      }
      if (pixels->Pixel(x, y) != want) {
        return std::to_string(x) + "," + std::to_string(y);
      }
    }
  }
  return "";
}

TEST_F(OrvaneXTest, HostedControlShowsTheLastPictureAtOneToOne) {
  user::WNDCLASSA wc{};
  wc.lpfnWndProc = ParentProc;
  wc.lpszClassName = "OrvaneXTestParent";
  user::RegisterClassA(&wc);
  const HWND parent = user::CreateWindowExA(0, "OrvaneXTestParent", "", user::WS_POPUP, 0, 0, 200,
                                            150, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  const HWND host =
      user::CreateControl(kClsidOrvaneX, "", user::WS_VISIBLE, RECT{4, 4, 142, 106}, parent, 1001);
  ASSERT_NE(host, nullptr);
  user::ShowWindow(parent, user::SW_SHOW);
  com::IDispatch* control = user::GetControlDispatch(host);
  EXPECT_TRUE(PumpUntil([&] { return HostShows(host, 0, 0, {}).empty(); }))
      << "before any picture, the face at " << HostShows(host, 0, 0, {});

  struct Case {
    int width, height;
    std::set<std::pair<int, int>> black;
  };
  std::set<std::pair<int, int>> pattern = {{0, 0},    {127, 0},  {0, 63},
                                           {127, 63}, {129, 10}, {5, 70}};
  for (int x = 0; x < 128; x += 3) pattern.insert({x, (x * 7) % 64});
  const Case cases[] = {
      {128, 64, pattern},  // the glass's size, pixel for pixel
      {160, 80, pattern},  // larger: clipped to the form's image
      {16, 8, {{3, 2}}},   // smaller: nothing left of the larger one
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, int>> black;
    for (const auto& [x, y] : c.black) {
      if (x < c.width && y < c.height) black.emplace_back(x, y);
    }
    ASSERT_EQ(CallSetBitmap(control, MonoPicture(c.width, c.height, black).Get()), com::S_OK);
    EXPECT_TRUE(PumpUntil([&] { return HostShows(host, c.width, c.height, c.black).empty(); }))
        << c.width << "x" << c.height << " differs at "
        << HostShows(host, c.width, c.height, c.black);
  }

  // From another thread of the client: the host is painted again on its own.
  std::thread drawing([&] {
    EXPECT_EQ(CallSetBitmap(control, MonoPicture(128, 64, {{64, 32}}).Get()), com::S_OK);
  });
  drawing.join();
  EXPECT_TRUE(PumpUntil([&] { return HostShows(host, 128, 64, {{64, 32}}).empty(); }));
  user::DestroyWindow(parent);
}

TEST_F(OrvaneXTest, PicturesThatCannotBeReadLeaveTheDisplayAsItWas) {
  com::Ptr<com::IDispatch> control = NewControl();
  ASSERT_EQ(CallSetBitmap(control.Get(), MonoPicture(128, 64, {{3, 4}}).Get()), com::S_OK);
  const lcdmodule::Glass before = m_lcd.Read().glass;
  NewReports();

  gdi::PICTDESC emptyDesc{sizeof(gdi::PICTDESC), static_cast<UINT>(gdi::PICTYPE_NONE), {}};
  com::Ptr<com::IDispatch> empty;
  ASSERT_EQ(gdi::OleCreatePictureIndirect(&emptyDesc, gdi::IID_IPictureDisp, TRUE, empty.PutVoid()),
            com::S_OK);
  std::u16string face = u"Arial";
  gdi::FONTDESC fontDesc{sizeof(gdi::FONTDESC), face.data(), {80000}, gdi::FW_NORMAL, 0, 0, 0, 0};
  com::Ptr<com::IDispatch> font;
  ASSERT_EQ(gdi::OleCreateFontIndirect(&fontDesc, gdi::IID_IFontDisp, font.PutVoid()), com::S_OK);
  com::Ptr<DamagedPicture> damaged = DamagedPicture::Create();
  // A picture of a bitmap that its creator deleted: the picture's own save
  // fails, and its code comes back.
  const HBITMAP gone = gdi::CreateBitmap(128, 64, 1, 1, nullptr);
  gdi::PICTDESC goneDesc{
      sizeof(gdi::PICTDESC), static_cast<UINT>(gdi::PICTYPE_BITMAP), {gone, nullptr}};
  com::Ptr<com::IDispatch> orphan;
  ASSERT_EQ(
      gdi::OleCreatePictureIndirect(&goneDesc, gdi::IID_IPictureDisp, FALSE, orphan.PutVoid()),
      com::S_OK);
  ASSERT_TRUE(gdi::DeleteObject(gone));

  struct Case {
    const char* name;
    com::IDispatch* picture;
    HRESULT expected;
  } cases[] = {
      {"no picture", nullptr, com::E_UNEXPECTED},
      {"empty picture", empty.Get(), com::E_UNEXPECTED},
      {"font object", font.Get(), com::E_UNEXPECTED},
      {"damaged stream", static_cast<com::IDispatch*>(damaged.Get()), com::E_UNEXPECTED},
      {"deleted bitmap", orphan.Get(), com::E_FAIL},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(CallSetBitmap(control.Get(), c.picture, &error), c.expected) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_TRUE(NewReports().empty()) << c.name;
  }
  EXPECT_EQ(m_lcd.Read().glass, before);
}

TEST_F(OrvaneXTest, SwitchOffSendsBothOffReportsEachTime) {
  com::Ptr<com::IDispatch> control = NewControl();
  NewReports();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(com::InvokeById(control.Get(), kDispidSwitchOff, com::DISPATCH_METHOD, {}),
              com::S_OK);
  }
  EXPECT_EQ(NewReports(), (std::vector<Report>{kIicOff, kLcdOff, kIicOff, kLcdOff}));
  LcdProcess::State state = m_lcd.Read();
  EXPECT_EQ(state.fields["lcd"], "off");
  EXPECT_EQ(state.fields["iic"], "off");
  // The next picture still sends its changed bytes.
  ASSERT_EQ(CallSetBitmap(control.Get(), MonoPicture(128, 64, {{1, 1}}).Get()), com::S_OK);
  EXPECT_EQ(DataBytes(NewReports()), 1);
}

TEST_F(OrvaneXTest, RemoteCodesGoToTheOneConnectedClient) {
  com::Ptr<com::IDispatch> control = NewControl();
  // Nobody listens yet: the code is dropped. The module answers once the
  // report is on its way, not once the server's reading thread has taken it,
  // and a dropped code leaves no trace to wait for: give the reading thread a
  // moment so that the code cannot reach the client connected next.
  m_lcd.Ctl("key 40");
  SettleReadingThread();
  com::Ptr<OrvaneSink> sink = OrvaneSink::Create();
  HRESULT hr = com::E_FAIL;
  const DWORD cookie = Connect(control.Get(), static_cast<com::IDispatch*>(sink.Get()), &hr);
  ASSERT_EQ(hr, com::S_OK);
  com::Ptr<OrvaneSink> other = OrvaneSink::Create();
  Connect(control.Get(), static_cast<com::IDispatch*>(other.Get()), &hr);
  EXPECT_EQ(hr, com::CONNECT_E_ADVISELIMIT) << "one client at a time";

  // Key = the command; what the client writes into Key changes nothing.
  sink->ReplaceKeyWith(0);
  m_lcd.Ctl("key 117");
  m_lcd.Ctl("key 117");
  m_lcd.Ctl("key 53");
  EXPECT_TRUE(PumpUntil([&] { return sink->Keys().size() >= 3; }));
  EXPECT_EQ(sink->Keys(), (std::vector<SHORT>{117, 117, 53}));

  EXPECT_EQ(Disconnect(control.Get(), cookie), com::S_OK);
  m_lcd.Ctl("key 9");
  SettleReadingThread();
  Connect(control.Get(), static_cast<com::IDispatch*>(other.Get()), &hr);
  ASSERT_EQ(hr, com::S_OK);
  m_lcd.Ctl("key 10");
  EXPECT_TRUE(PumpUntil([&] { return !other->Keys().empty(); }));
  EXPECT_EQ(other->Keys(), std::vector<SHORT>{10});
  EXPECT_EQ(sink->Keys().size(), 3u);
}

TEST_F(OrvaneXTest, TypedCharactersAndFormEventsReachTheClient) {
  com::Ptr<com::IDispatch> control = NewControl();
  com::Ptr<OrvaneSink> sink = OrvaneSink::Create();
  Connect(control.Get(), static_cast<com::IDispatch*>(sink.Get()));
  HWND form = nullptr;
  ASSERT_EQ(control.As<com::IOleWindow>()->GetWindow(&form), com::S_OK);
  char className[32] = {};
  user::GetClassNameA(form, className, sizeof className);
  EXPECT_STREQ(className, "TOrvaneX");

  user::SendMessageA(form, user::WM_CHAR, 'a', 0);
  user::SendMessageA(form, user::WM_CHAR, 0xE4, 0);  // a character above 127
  user::SendMessageA(form, user::WM_ACTIVATE, user::WA_ACTIVE, 0);
  com::Variant active;
  com::InvokeById(control.Get(), kDispidActive, com::DISPATCH_PROPERTYGET, {}, active.Put());
  EXPECT_EQ(active.Get().boolVal, com::VARIANT_TRUE);
  user::SendMessageA(form, user::WM_LBUTTONUP, 0, 0);
  user::SendMessageA(form, user::WM_LBUTTONDBLCLK, 0, 0);
  user::SendMessageA(form, user::WM_PAINT, 0, 0);
  user::SendMessageA(form, user::WM_ACTIVATE, user::WA_INACTIVE, 0);
  EXPECT_EQ(sink->Keys(), (std::vector<SHORT>{97, 228}));

  // The client still connected hears the form go; OnCreate never comes.
  control.Reset();
  EXPECT_EQ(sink->Events(),
            (std::vector<com::DISPID>{kEventOnKeyPress, kEventOnKeyPress, kEventOnActivate,
                                      kEventOnClick, kEventOnDblClick, kEventOnPaint,
                                      kEventOnDeactivate, kEventOnDestroy}));
}

TEST_F(OrvaneXTest, ReleasingTheControlClearsAndReleasesTheDisplay) {
  com::Ptr<com::IDispatch> control = NewControl();
  ASSERT_EQ(CallSetBitmap(control.Get(), MonoPicture(128, 64, {{7, 7}, {8, 8}}).Get()), com::S_OK);
  control.Reset();
  LcdProcess::State state = m_lcd.Read();
  EXPECT_EQ(state.glass.LitCount(), 0u);
  EXPECT_EQ(state.fields["lcd"], "off");
  EXPECT_EQ(state.fields["iic"], "off");
  EXPECT_EQ(state.fields["leds"], "0 0 0 0 0");
  EXPECT_EQ(state.fields["handles"], "0");
}

// A second control while the first lives joins the one device component:
// it does not clear the display again, both clients get every code, and
// only the last release clears and releases the display.
TEST_F(OrvaneXTest, SecondControlInTheProcessSharesTheDisplay) {
  com::Ptr<com::IDispatch> first = NewControl();
  ASSERT_EQ(CallSetBitmap(first.Get(), MonoPicture(128, 64, {{1, 2}}).Get()), com::S_OK);
  NewReports();
  com::Ptr<com::IDispatch> second = NewControl();
  EXPECT_TRUE(NewReports().empty()) << "the display is not started or cleared again";
  EXPECT_EQ(m_lcd.Read().glass, TurnedGlass({{1, 2}}));

  com::Ptr<OrvaneSink> firstSink = OrvaneSink::Create();
  com::Ptr<OrvaneSink> secondSink = OrvaneSink::Create();
  Connect(first.Get(), static_cast<com::IDispatch*>(firstSink.Get()));
  Connect(second.Get(), static_cast<com::IDispatch*>(secondSink.Get()));
  m_lcd.Ctl("key 33");
  EXPECT_TRUE(PumpUntil([&] { return !firstSink->Keys().empty() && !secondSink->Keys().empty(); }));
  EXPECT_EQ(firstSink->Keys(), std::vector<SHORT>{33});
  EXPECT_EQ(secondSink->Keys(), std::vector<SHORT>{33});

  // Pictures of either control go to the one display, as changes.
  ASSERT_EQ(CallSetBitmap(second.Get(), MonoPicture(128, 64, {{1, 2}, {3, 4}}).Get()), com::S_OK);
  EXPECT_EQ(DataBytes(NewReports()), 1);
  first.Reset();
  EXPECT_TRUE(NewReports().empty()) << "the remaining control keeps the display";
  LcdProcess::State state = m_lcd.Read();
  EXPECT_EQ(state.fields["lcd"], "on");
  EXPECT_EQ(state.glass, TurnedGlass({{1, 2}, {3, 4}}));
  m_lcd.Ctl("key 34");
  EXPECT_TRUE(PumpUntil([&] { return secondSink->Keys().size() == 2; }));
  EXPECT_EQ(firstSink->Keys().size(), 1u);

  second.Reset();
  state = m_lcd.Read();
  EXPECT_EQ(state.fields["lcd"], "off");
  EXPECT_EQ(state.glass.LitCount(), 0u);
  EXPECT_EQ(state.fields["handles"], "0");
}

}  // namespace
