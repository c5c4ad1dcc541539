// Random sequences of pictures, rotations, LED writes, notifications,
// unplugging, plugging in and destruction, with the emulated module as the
// oracle: whenever a display is held with its modes on and the pictures were
// 128 × 64, the glass shows the stored frame and the LEDs their fields; a
// smaller picture puts only its own pixels on the glass; after destruction
// the glass is dark, the LEDs are off and the modes are off.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>

#include "server/tests/PixtorFixture.h"

namespace pixtor_test {
namespace {

class PropertyRun {
 public:
  explicit PropertyRun(unsigned seed) : m_random(seed) {
    m_sim->SetReportSink([this](const std::string& path, std::span<const BYTE> bytes) {
      m_modules[path].Feed(bytes);
    });
    Plug();
    Create();
  }

  void Step(int index) {
    SCOPED_TRACE("step " + std::to_string(index));
    const int op = Uniform(0, 99);
    if (!m_pixtor) {
      Create();
    } else if (op < 45) {
      SendPicture(RandomPicture());
    } else if (op < 55) {
      SendSmallPicture();
    } else if (op < 65) {
      m_pixtor->SetRotate180(!m_pixtor->Rotate180());
    } else if (op < 80) {
      SetLed(Uniform(0, 4), Uniform(0, 1) == 1);
    } else if (op < 85) {
      m_sim->RaiseDeviceChange();
    } else if (op < 91) {
      if (!m_path.empty()) {
        m_sim->RemoveDevice(m_path);
        m_path.clear();
      }
    } else if (op < 97) {
      if (m_path.empty()) {
        Plug();
        // Claimed anew, the display is brought up to the stored frame.
        m_frameOnGlass = true;
      }
    } else {
      Destroy();
      return;
    }
    Check();
  }

 private:
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

  void Plug() { m_path = m_sim->AddDevice(0x07C0, 0x1501, 8); }

  void Create() {
    m_pixtor = std::move(
        orvane::TPixtor::Create(hid::ControllerConfig{{m_sim}, hid::Notifications::Immediate})
            .Value());
    m_frameOnGlass = true;
    m_leds = {};
    Check();
  }

  void Destroy() {
    const std::string held = m_pixtor->HeldDevicePath();
    m_pixtor.reset();
    if (!held.empty()) {
      const lcdmodule::LcdModule& module = m_modules[held];
      EXPECT_EQ(module.VisibleGlass().LitCount(), 0u);
      EXPECT_EQ(module.Leds(), (std::array<bool, 5>{}));
      EXPECT_FALSE(module.InLcdMode());
      EXPECT_FALSE(module.InIicMode());
    }
  }

  // Noise, a few pixels flipped in the last picture, stripes or grey.
  orvane::Picture RandomPicture() {
    orvane::Picture picture = m_pixtor->Bitmap();
    switch (Uniform(0, 3)) {
      case 0: {
        const int density = Uniform(0, 100);
        for (int y = 0; y < 64; ++y) {
          for (int x = 0; x < 128; ++x) {
            picture.SetPixel(x, y, Uniform(0, 99) < density ? orvane::kBlack : orvane::kWhite);
          }
        }
        break;
      }
      case 1:
        for (int n = Uniform(1, 12); n > 0; --n) {
          const int x = Uniform(0, 127);
          const int y = Uniform(0, 63);
          picture.SetPixel(
              x, y, orvane::Picture::IsLit(picture.Pixel(x, y)) ? orvane::kWhite : orvane::kBlack);
        }
        break;
      case 2: {
        const int step = Uniform(1, 9);
        for (int y = 0; y < 64; ++y) {
          for (int x = 0; x < 128; ++x) {
            picture.SetPixel(x, y, (x / step + y) % 2 == 0 ? orvane::kBlack : orvane::kWhite);
          }
        }
        break;
      }
      default:
        for (int n = Uniform(1, 40); n > 0; --n) {
          picture.SetPixel(Uniform(0, 127), Uniform(0, 63),
                           static_cast<orvane::Colour>(Uniform(0, 3)) * 0x404040);
        }
        break;
    }
    return picture;
  }

  void SendPicture(const orvane::Picture& picture) { m_pixtor->SetBitmap(picture); }

  void SendSmallPicture() {
    orvane::Picture picture(Uniform(1, 127), Uniform(1, 63), orvane::kWhite);
    for (int n = Uniform(0, 200); n > 0; --n) {
      picture.SetPixel(Uniform(0, picture.Width() - 1), Uniform(0, picture.Height() - 1),
                       orvane::kBlack);
    }
    const orvane::Picture shown =
        m_pixtor->Rotate180() ? orvane::TPixtor::FlipPicture(picture) : picture;
    m_pixtor->SetBitmap(picture);
    // Bytes equal to the stored frame are not sent: the picture alone is on
    // the glass only when the glass showed the stored frame before.
    const bool check = std::exchange(m_frameOnGlass, false);
    if (check && !m_pixtor->HeldDevicePath().empty()) {
      EXPECT_EQ(m_modules[m_path].VisibleGlass(), GlassOf(shown));
    }
  }

  void SetLed(int index, bool lit) {
    switch (index) {
      case 0:
        m_pixtor->SetLed1(lit);
        break;
      case 1:
        m_pixtor->SetLed2(lit);
        break;
      case 2:
        m_pixtor->SetLed3(lit);
        break;
      case 3:
        m_pixtor->SetLed4(lit);
        break;
      default:
        m_pixtor->SetLed5(lit);
        break;
    }
    m_leds[index] = lit;
  }

  void Check() {
    const std::string held = m_pixtor->HeldDevicePath();
    EXPECT_EQ(held, m_path);
    if (held.empty()) {
      return;
    }
    const lcdmodule::LcdModule& module = m_modules[held];
    ASSERT_TRUE(module.InLcdMode() && module.InIicMode() && module.InRc5Mode());
    EXPECT_EQ(module.Leds(), m_leds);
    if (m_frameOnGlass) {
      ASSERT_EQ(module.VisibleGlass(), GlassOf(m_pixtor->Bitmap()));
    }
  }

  std::mt19937 m_random;
  std::shared_ptr<hid::SimulatedBackend> m_sim = std::make_shared<hid::SimulatedBackend>();
  std::map<std::string, lcdmodule::LcdModule> m_modules;  // one per plugged-in device
  std::unique_ptr<orvane::TPixtor> m_pixtor;
  std::string m_path;
  std::array<bool, 5> m_leds{};
  bool m_frameOnGlass = true;
};

TEST(TPixtorPropertyTest, GlassFollowsTheStoredFrame) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    PropertyRun run(seed);
    for (int step = 0; step < 200 && !::testing::Test::HasFatalFailure(); ++step) {
      run.Step(step);
    }
  }
}

}  // namespace
}  // namespace pixtor_test
