// The form over the HID simulation: what LcdContent mirrors, the device
// component's stored frame with and without a device, and the remote codes
// it turns into OnKeyPress.

#include <gtest/gtest.h>

#include <mutex>

#include "platform/hid/SimulatedBackend.h"
#include "server/internal/TOrvaneX.h"
#include "server/tests/OrvaneXSupport.h"

namespace {

using namespace orvane;

class RecordingEvents final : public FormEvents {
 public:
  void RaiseEvent(com::DISPID id) override {
    std::lock_guard lock(m_mutex);
    m_events.push_back(id);
  }
  void RaiseKeyPress(SHORT* key) override {
    std::lock_guard lock(m_mutex);
    m_keys.push_back(*key);
    *key = 0;  // what a client leaves here changes nothing
  }
  std::vector<SHORT> Keys() {
    std::lock_guard lock(m_mutex);
    return m_keys;
  }

 private:
  std::mutex m_mutex;
  std::vector<com::DISPID> m_events;
  std::vector<SHORT> m_keys;
};

class FormTest : public ::testing::Test {
 protected:
  std::unique_ptr<TOrvaneX> MakeForm() {
    auto sim = m_sim;
    return std::move(TOrvaneX::Create(m_events, [sim] {
                       return hid::ControllerConfig{{sim}, hid::Notifications::Immediate};
                     }).Value());
  }

  std::shared_ptr<hid::SimulatedBackend> m_sim = std::make_shared<hid::SimulatedBackend>();
  RecordingEvents m_events;
};

TEST_F(FormTest, LcdContentMirrorsTheLastPictureAndFailuresKeepIt) {
  m_sim->AddDevice(0x07C0, 0x1501, 8);
  auto form = MakeForm();
  EXPECT_FALSE(form->LcdContent());

  ASSERT_EQ(form->SetBitmap(server_test::MonoPicture(1, 1, {{0, 0}}).Get(), nullptr), com::S_OK);
  std::optional<gdi::Bitmap> shown = form->LcdContent();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->Width(), 1);
  EXPECT_EQ(shown->Height(), 1);
  EXPECT_TRUE(shown->IsBlack(0, 0));
  // The stored frame takes the one pixel's colour everywhere, turned on.
  EXPECT_TRUE(form->Pixtor().Rotate180());
  EXPECT_EQ(form->Pixtor().Bitmap(), orvane::Picture(128, 64, orvane::kBlack));

  m_sim->ClearReports();
  std::string error;
  EXPECT_EQ(form->SetBitmap(nullptr, &error), com::E_UNEXPECTED);
  EXPECT_NE(error.find("no picture"), std::string::npos) << error;
  shown = form->LcdContent();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->Width(), 1);
  EXPECT_TRUE(m_sim->Reports().empty());
}

// Without a device the picture still becomes LcdContent and the stored
// frame; switching off sends nothing and succeeds.
TEST_F(FormTest, WithoutADevicePicturesAreStillTaken) {
  auto form = MakeForm();
  ASSERT_EQ(form->SetBitmap(server_test::MonoPicture(128, 64, {{0, 0}}).Get(), nullptr), com::S_OK);
  ASSERT_TRUE(form->LcdContent());
  EXPECT_TRUE(form->LcdContent()->IsBlack(0, 0));
  const orvane::Picture frame = form->Pixtor().Bitmap();
  EXPECT_EQ(frame.Pixel(127, 63), orvane::kBlack);
  EXPECT_EQ(frame.Pixel(0, 0), orvane::kWhite);
  form->SwitchOff();
  EXPECT_TRUE(m_sim->Reports().empty());
}

TEST_F(FormTest, EveryRemoteCodeRaisesOneKeyPressWithTheCommand) {
  const std::string path = m_sim->AddDevice(0x07C0, 0x1501, 8);
  auto form = MakeForm();
  // RemoteKey 117 with the toggle set, then 53 without; another report id.
  ASSERT_TRUE(m_sim->DeliverInput(path, {0x0C, 0x35, 0x3E, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(m_sim->DeliverInput(path, {0x0C, 0x35, 0x5E, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(m_sim->DeliverInput(path, {0x02, 0x35, 0x5E, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(m_sim->DeliverInput(path, {0x0C, 0x35, 0x3E, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(m_sim->WaitInputHandled(path, std::chrono::seconds(10)));
  EXPECT_EQ(m_events.Keys(), (std::vector<SHORT>{117, 53, 117}));
}

}  // namespace
