// SonviraHelper loaded as the player's plug-in loads it, in front of a
// stand-in player (varnex-player's windows) and a virtual display module:
// the screen on the glass, the end of the display ownership, the drawing
// thread's stop cases, remote keys, the skin, the position and the info
// screen.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "clientkit/CanvasSurface.h"
#include "devices/lcdmodule/Glass.h"
#include "hosts/player/PlayerWindows.h"
#include "platform/file/SharedFile.h"
#include "platform/gdi/Gdi.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Library.h"
#include "platform/shell/Shell.h"
#include "platform/user/DialogBox.h"
#include "platform/user/User.h"
#include "platform/user/WindowSurface.h"
#include "plugins/sonvirahelper/PlayerQueries.h"
#include "plugins/sonvirahelper/SonviraHelper.h"
#include "plugins/sonvirahelper/internal/PlayerScreen.h"
#include "plugins/sonvirahelper/tests/ScreenGlass.h"
#include "server/tests/LcdProcess.h"
#include "testing/RegisteredModule.h"
#include "testing/TestEnv.h"

namespace sonvira {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using lcdmodule::Glass;

// Handles the calling thread's messages until `done` or the timeout.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 15s) {
  const auto deadline = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    user::MSG msg{};
    while (user::PeekMessageA(&msg, nullptr, 0, 0, user::PM_REMOVE)) {
      user::DispatchMessageA(&msg);
    }
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

void PumpFor(std::chrono::milliseconds time) {
  const auto until = Clock::now() + time;
  PumpUntil([&] { return Clock::now() >= until; }, time + 1s);
}

using sonvira_test::ExpectedGlass;
using sonvira_test::Playing;

// The virtual display window: a dialog without caption owned by the player.
HWND HelperWindow(HWND player) {
  const HWND hwnd = user::FindWindowA("#32770", "");
  return hwnd != nullptr && user::GetParent(hwnd) == player ? hwnd : nullptr;
}

// The stand-in player on a thread of its own that answers at once, as a
// player's thread does, until the test holds it still.
class PlayerThread {
 public:
  PlayerThread() {
    m_source.state = Playing();
    m_thread = std::thread([this] { Run(); });
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_main != nullptr; });
  }
  ~PlayerThread() {
    {
      std::lock_guard lock(m_mutex);
      m_end = true;
    }
    m_changed.notify_all();
    m_thread.join();
  }
  PlayerThread(const PlayerThread&) = delete;
  PlayerThread& operator=(const PlayerThread&) = delete;

  HWND Main() const { return m_main; }
  // Holds the player's thread still (it answers nothing), or lets it go.
  void Freeze(bool frozen) {
    {
      std::lock_guard lock(m_mutex);
      m_frozen = frozen;
    }
    m_changed.notify_all();
  }
  void SetState(const player::PlayerState& state) {
    std::lock_guard lock(m_mutex);
    m_source.state = state;
  }
  player::PlayerState State() {
    std::lock_guard lock(m_mutex);
    return m_source.state;
  }
  std::vector<WPARAM> TakeCommands() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_source.commands, {});
  }

 private:
  // Answers under the lock, so that the test may change the state.
  class LockedSource : public player::PlayerSource {
   public:
    explicit LockedSource(PlayerThread& owner) : m_owner(owner) {}
    player::PlayerState Current() override { return m_owner.State(); }
    void Command(WPARAM command) override {
      std::lock_guard lock(m_owner.m_mutex);
      m_owner.m_source.commands.push_back(command);
    }

   private:
    PlayerThread& m_owner;
  };

  void Run() {
    LockedSource source(*this);
    player::PlayerWindows windows(source);
    windows.Create();
    {
      std::lock_guard lock(m_mutex);
      m_main = windows.Main();
    }
    m_changed.notify_all();
    std::unique_lock lock(m_mutex);
    while (!m_end) {
      if (m_frozen) {
        m_changed.wait(lock);
        continue;
      }
      lock.unlock();
      user::MSG msg{};
      while (user::PeekMessageA(&msg, nullptr, 0, 0, user::PM_REMOVE)) user::DispatchMessageA(&msg);
      std::this_thread::sleep_for(1ms);
      lock.lock();
    }
  }

  player::FixedSource m_source;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  HWND m_main = nullptr;
  bool m_frozen = false;
  bool m_end = false;
  std::thread m_thread;
};

class HelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_lcd.Running());
    ASSERT_FALSE(testing_env::RegisterModule(ORVANE_PATH).empty());
    ASSERT_FALSE(testing_env::RegisterModule(VARNEXX_SCALED_PATH).empty());
    setenv("VARNEX_TEST_TIME_DIVISOR", "10", 1);
    Load();
  }

  void TearDown() override {
    if (m_library != nullptr) {
      m_quit();
      shell::FreeLibrary(m_library);
    }
  }

  void Load() {
    m_library = shell::LoadLibraryA(SONVIRAHELPER_PATH);
    ASSERT_NE(m_library, nullptr) << shell::LastLoadErrorText();
    m_init = reinterpret_cast<SonviraHelperInitFn>(
        shell::GetProcAddress(m_library, "SonviraHelper_Init"));
    m_quit = reinterpret_cast<SonviraHelperQuitFn>(
        shell::GetProcAddress(m_library, "SonviraHelper_Quit"));
    m_config = reinterpret_cast<SonviraHelperConfigFn>(
        shell::GetProcAddress(m_library, "SonviraHelper_Config"));
    ASSERT_TRUE(m_init && m_quit && m_config);
  }

  bool WaitForGlass(const std::function<bool(const Glass&)>& wanted,
                    std::chrono::milliseconds timeout = 15s) {
    return PumpUntil([&] { return wanted(m_lcd.Read().glass); }, timeout);
  }

  void ExpectBlankAndOff() const { sonvira_test::ExpectBlankAndOff(m_lcd); }

  server_test::LcdProcess m_lcd;
  PlayerThread m_player;
  HMODULE m_library = nullptr;
  SonviraHelperInitFn m_init = nullptr;
  SonviraHelperQuitFn m_quit = nullptr;
  SonviraHelperConfigFn m_config = nullptr;
};

TEST_F(HelperTest, ShowsThePlayerThenGivesTheDisplayBack) {
  m_init(m_player.Main());
  const HWND dialog = HelperWindow(m_player.Main());
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(user::IsWindowVisible(dialog));
  // A second Init makes no second window.
  m_init(m_player.Main());
  EXPECT_EQ(HelperWindow(m_player.Main()), dialog);

  const Glass expected = ExpectedGlass(m_player.State());
  ASSERT_TRUE(WaitForGlass([&](const Glass& glass) { return glass == expected; }))
      << m_lcd.Read().glass.ToText() << "\nexpected\n"
      << expected.ToText();
  // The screen follows the player.
  player::PlayerState later = m_player.State();
  later.positionMs = 122000;
  m_player.SetState(later);
  const Glass laterGlass = ExpectedGlass(later);
  EXPECT_TRUE(WaitForGlass([&](const Glass& glass) { return glass == laterGlass; }));

  m_quit();
  ExpectBlankAndOff();
  EXPECT_FALSE(user::IsWindow(dialog));
  m_quit();  // nothing left to end
  // The display is free: another program takes it at once.
  file::SharedFile lock;
  EXPECT_EQ(
      lock.Open(testing_env::SettingsFile("Varnex.lck").c_str(), file::Access::kExclusiveWriter),
      ERROR_SUCCESS);
}

TEST_F(HelperTest, SecondRunAfterQuitStartsOver) {
  for (int run = 0; run < 2; ++run) {
    m_init(m_player.Main());
    ASSERT_NE(HelperWindow(m_player.Main()), nullptr);
    ASSERT_TRUE(WaitForGlass([](const Glass& glass) { return glass.LitCount() > 0; }));
    m_quit();
    ExpectBlankAndOff();
  }
}

TEST_F(HelperTest, RefusedDisplayHidesTheWindowAndSwitchesOff) {
  file::SharedFile holder;
  ASSERT_EQ(
      holder.Open(testing_env::SettingsFile("Varnex.lck").c_str(), file::Access::kExclusiveWriter),
      ERROR_SUCCESS);
  m_init(m_player.Main());
  const HWND dialog = HelperWindow(m_player.Main());
  ASSERT_NE(dialog, nullptr);
  // The drawing thread ends after its first pause with the blank picture
  // and SwitchOff; the window stays, hidden, until Quit.
  PumpFor(2500ms);
  ExpectBlankAndOff();
  EXPECT_TRUE(user::IsWindow(dialog));
  EXPECT_FALSE(user::IsWindowVisible(dialog));
  const auto reports = m_lcd.Reports().size();
  m_quit();
  EXPECT_FALSE(user::IsWindow(dialog));
  ExpectBlankAndOff();
  EXPECT_GT(m_lcd.Reports().size(), reports);  // Quit's own SwitchOff
}

TEST_F(HelperTest, PlayerThatNeverAnswersDelaysQuitByTheWaitOnly) {
  PlayerThread& player = m_player;
  m_init(player.Main());
  ASSERT_TRUE(WaitForGlass([](const Glass& glass) { return glass.LitCount() > 0; }));
  // The drawing thread is now caught in a query.
  player.Freeze(true);
  PumpFor(500ms);

  const auto before = Clock::now();
  m_quit();
  const auto waited = Clock::now() - before;
  EXPECT_GE(waited, 4900ms);
  EXPECT_LT(waited, 7000ms);
  // The player lets go of the helper while its thread still runs: the
  // library stays until the thread has ended.
  const auto init = reinterpret_cast<const void*>(m_init);
  shell::FreeLibrary(m_library);
  m_library = nullptr;
  EXPECT_NE(shell::ModuleFromAddress(init), nullptr);
  const auto reports = m_lcd.Reports().size();

  // The player answers again: the late thread ends without touching the
  // controls (no further report reaches the display), then the library
  // goes.
  player.Freeze(false);
  EXPECT_TRUE(PumpUntil([&] { return shell::ModuleFromAddress(init) == nullptr; }, 5s));
  EXPECT_EQ(m_lcd.Reports().size(), reports);
}

TEST_F(HelperTest, RemoteKeysReachThePlayerThroughTheKeyMap) {
  std::ofstream(testing_env::SettingsFile("VarnexRemote.ini"))
      << "[Keys]\r\n16=VolumeUp\r\n53=Play\r\n54=Play\r\n55=Record\r\n57=Stop\r\n32=Next\r\n";
  m_init(m_player.Main());
  ASSERT_TRUE(WaitForGlass([](const Glass& glass) { return glass.LitCount() > 0; }));
  const auto commandsAfter = [&](const std::vector<int>& keys, std::size_t count) {
    m_player.TakeCommands();
    for (int key : keys) m_lcd.Ctl("key " + std::to_string(key));
    std::vector<WPARAM> commands;
    PumpUntil(
        [&] {
          for (WPARAM command : m_player.TakeCommands()) commands.push_back(command);
          return commands.size() >= count;
        },
        3s);
    PumpFor(300ms);  // nothing more follows
    for (WPARAM command : m_player.TakeCommands()) commands.push_back(command);
    return commands;
  };
  using Commands = std::vector<WPARAM>;
  // Held down: repeatable names act at every event.
  EXPECT_EQ(commandsAfter({16, 16, 16}, 3), Commands(3, kCommandVolumeUp));
  // The same guarded key twice within a second passes once; another key
  // mapped to the same name passes at once.
  EXPECT_EQ(commandsAfter({53, 53}, 1), Commands{kCommandPlay});
  EXPECT_EQ(commandsAfter({54}, 1), Commands{kCommandPlay});
  // A name without a command updates the guard: the same code again is held
  // back, another code passes.
  EXPECT_EQ(commandsAfter({55, 57}, 1), Commands{kCommandStop});
  EXPECT_EQ(commandsAfter({32}, 1), Commands{kCommandNext});
}

TEST_F(HelperTest, SkinIsSeeThroughAtItsCornersAndShowsTheScreenOnItsGlass) {
  m_init(m_player.Main());
  const HWND dialog = HelperWindow(m_player.Main());
  ASSERT_NE(dialog, nullptr);
  RECT rect{};
  user::GetWindowRect(dialog, &rect);
  EXPECT_EQ(rect.right - rect.left, 271);
  EXPECT_EQ(rect.bottom - rect.top, 178);
  COLORREF key = 0;
  DWORD flags = 0;
  ASSERT_TRUE(user::GetLayeredWindowAttributes(dialog, &key, nullptr, &flags));
  EXPECT_EQ(key, RGB(0, 255, 0));
  EXPECT_EQ(flags, user::LWA_COLORKEY);

  // Shown, it paints the skin and, over the placeholder, the screen.
  user::ShowWindow(dialog, user::SW_SHOW);
  RECT glass{};
  user::GetWindowRect(user::GetDlgItem(dialog, 12000), &glass);
  const int gx = glass.left - rect.left;
  const int gy = glass.top - rect.top;
  // Read between paints: the surface is drawn on by one DC at a time.
  const auto pixel = [&](int x, int y) {
    const HDC dc = user::GetDC(dialog);
    const COLORREF colour = gdi::GetPixel(dc, x, y);
    user::ReleaseDC(dialog, dc);
    return colour;
  };
  // The title tab's black top-left corner, stretched onto the glass.
  EXPECT_TRUE(PumpUntil([&] { return pixel(gx + 1, gy + 1) == RGB(0, 0, 0); }, 3s));
  EXPECT_EQ(pixel(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(pixel(270, 177), RGB(0, 255, 0));
  EXPECT_NE(pixel(135, 5), RGB(0, 255, 0));  // the board
  // The glass's white background, the screen's lower right corner.
  EXPECT_EQ(pixel(glass.right - rect.left - 2, glass.top - rect.top + 30), RGB(255, 255, 255));
}

struct PositionCase {
  const char* name;
  const char* posX;
  const char* posY;
  POINT at;
};
void PrintTo(const PositionCase& c, std::ostream* out) {
  *out << c.name;
}

class PositionTest : public HelperTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(PositionTest, RestoredOnTheDesktop) {
  user::SetDesktopSize(1280, 160);  // lower than the skin
  HKEY key = nullptr;
  ASSERT_EQ(registry::RegCreateKeyExA(registry::HKEY_CURRENT_USER, "Software\\Varnex\\Sonvira", 0,
                                      nullptr, 0, registry::KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  for (const auto& [name, value] :
       {std::pair{"PosX", GetParam().posX}, {"PosY", GetParam().posY}}) {
    if (value != nullptr) {
      registry::RegSetValueExA(key, name, 0, registry::REG_SZ, reinterpret_cast<const BYTE*>(value),
                               static_cast<DWORD>(std::strlen(value)));
    }
  }
  registry::RegCloseKey(key);
  m_init(m_player.Main());
  const HWND dialog = HelperWindow(m_player.Main());
  RECT rect{};
  EXPECT_TRUE(PumpUntil(
      [&] {
        user::GetWindowRect(dialog, &rect);
        return rect.left == GetParam().at.x && rect.top == GetParam().at.y;
      },
      2s))
      << rect.left << "," << rect.top;
}

const PositionCase kPositions[] = {
    {"PastTheRightEdge", "5000", "7", {1280 - 271, 0}},
    {"Negative", "-40", "-3", {0, 0}},
    {"Missing", nullptr, nullptr, {0, 0}},
    {"TextWithTail", " 300px", "x", {300, 0}},
};
INSTANTIATE_TEST_SUITE_P(Positions, PositionTest, ::testing::ValuesIn(kPositions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HelperTest, PositionSavedAtTheEndComesBackAtTheNextStart) {
  m_init(m_player.Main());
  HWND dialog = HelperWindow(m_player.Main());
  PumpFor(100ms);  // the restore has run
  user::SetWindowPos(dialog, nullptr, 321, 123, 0, 0, user::SWP_NOSIZE | user::SWP_NOZORDER);
  m_quit();

  HKEY key = nullptr;
  ASSERT_EQ(registry::RegOpenKeyExA(registry::HKEY_CURRENT_USER, "Software\\Varnex\\Sonvira", 0,
                                    registry::KEY_READ, &key),
            ERROR_SUCCESS);
  char text[16] = {};
  DWORD size = sizeof text;
  DWORD type = 0;
  ASSERT_EQ(
      registry::RegQueryValueExA(key, "PosX", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
      ERROR_SUCCESS);
  EXPECT_EQ(type, registry::REG_SZ);
  EXPECT_EQ(std::string(text, size), "321");  // no terminator stored
  registry::RegCloseKey(key);

  m_init(m_player.Main());
  dialog = HelperWindow(m_player.Main());
  RECT rect{};
  EXPECT_TRUE(PumpUntil(
      [&] {
        user::GetWindowRect(dialog, &rect);
        return rect.left == 321 && rect.top == 123;
      },
      2s));
}

// What the info screen showed, read from inside its modal loop.
struct InfoSeen {
  std::string before;
  std::string after;
  std::string readme;
  bool lcdShown = false;
};
InfoSeen g_info;

void CALLBACK_ReadInfo(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  user::KillTimer(hwnd, id);
  const HWND info = user::FindWindowA("#32770", "Sonvira 1.7 Infoscreen");
  if (info == nullptr) return;
  char text[64] = {};
  user::GetDlgItemTextA(info, 12006, text, sizeof text);
  g_info.before = text;
  user::SendMessageA(user::GetDlgItem(info, 12006), user::BM_CLICK, 0, 0);
  user::GetDlgItemTextA(info, 12006, text, sizeof text);
  g_info.after = text;
  std::string readme(40000, '\0');
  readme.resize(user::GetDlgItemTextA(info, 12004, readme.data(), static_cast<int>(readme.size())));
  g_info.readme = readme;
  user::PostMessageA(info, user::WM_COMMAND, user::IDOK, 0);
}

TEST_F(HelperTest, InfoScreenShowsTheReadmeAndTogglesTheVirtualDisplay) {
  // The checks run from a timer of this thread, inside the modal loop.
  const HWND timerWindow = user::CreateWindowExA(0, "Static", "timer", 0, 0, 0, 1, 1, nullptr,
                                                 nullptr, nullptr, nullptr);
  // Before Init there is no window to show: the button does nothing.
  user::SetTimer(timerWindow, 77, 50, &CALLBACK_ReadInfo);
  m_config();
  EXPECT_EQ(g_info.before, "&Show Virtual LCD");
  EXPECT_EQ(g_info.after, "&Show Virtual LCD");
  EXPECT_EQ(g_info.readme.rfind("Varnex - the display module", 0), 0u)
      << g_info.readme.substr(0, 80);
  EXPECT_NE(g_info.readme.find("\r\n"), std::string::npos);

  m_init(m_player.Main());
  const HWND dialog = HelperWindow(m_player.Main());
  user::SetTimer(timerWindow, 77, 50, &CALLBACK_ReadInfo);
  m_config();
  EXPECT_EQ(g_info.before, "&Show Virtual LCD");
  EXPECT_EQ(g_info.after, "&Hide Virtual LCD");
  EXPECT_TRUE(user::IsWindowVisible(dialog));
  // Opened again while it shows: it offers to hide it, and does.
  user::SetTimer(timerWindow, 77, 50, &CALLBACK_ReadInfo);
  m_config();
  EXPECT_EQ(g_info.before, "&Hide Virtual LCD");
  EXPECT_EQ(g_info.after, "&Show Virtual LCD");
  EXPECT_FALSE(user::IsWindowVisible(dialog));
}

}  // namespace
}  // namespace sonvira
