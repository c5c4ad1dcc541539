// varnex-player as a person runs it, with the registered display controls
// in front of a virtual display module: a script player, the keys, a
// second start, another program taking the display, the end by signal; and
// a real MPRIS2 player (mpv with mpv-mpris) on a private session bus.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <systemd/sd-bus.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "arbiter/tests/HoldClient.h"
#include "platform/sys/tests/FakeLogind.h"
#include "platform/user/User.h"
#include "plugins/sonvirahelper/tests/ScreenGlass.h"
#include "server/tests/LcdProcess.h"
#include "testing/ChildProcess.h"
#include "testing/FileText.h"
#include "testing/RegisteredModule.h"
#include "testing/TestEnv.h"
#include "testing/WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using lcdmodule::Glass;
using server_test::Drawn;
using server_test::DrawnIn;
using testing_env::ChildProcess;
using testing_env::ReadFileText;
using testing_env::WaitUntil;

namespace fs = std::filesystem;

std::string Program() {
  return (testing_env::BinDir() / "varnex-player").string();
}

// The script of a stand-in player in `state`.
void WriteScript(const fs::path& path, const player::PlayerState& state) {
  std::ofstream out(path.string() + ".tmp");
  out << "# a local file\nsamplerate " << state.sampleRate << "\nbitrate " << state.bitRate
      << "\nchannels " << state.channels << "\nposition " << state.positionMs << "\nindex "
      << state.index << "\nfile " << state.fileName.value_or("") << "\ntitle "
      << state.title.value_or("") << "\nlength " << state.length << "\n";
  out.close();
  fs::rename(path.string() + ".tmp", path);
}

// The progress bar's last tick column on the glass; 0 without ticks.
int LastTick(const Glass& glass) {
  int last = 0;
  for (int x = 2; x <= 124; x += 2) {
    if (Drawn(glass, x, 60) && Drawn(glass, x, 61)) last = x;
  }
  return last;
}

class PlayerHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_lcd.Running());
    ASSERT_FALSE(testing_env::RegisterModule(ORVANE_PATH).empty());
    ASSERT_FALSE(testing_env::RegisterModule(VARNEXX_SCALED_PATH).empty());
    setenv("VARNEX_TEST_TIME_DIVISOR", "10", 1);
    m_config = testing_env::SettingsDir();
  }

  bool WaitForGlass(const std::function<bool(const Glass&)>& wanted,
                    std::chrono::milliseconds timeout = 20s) {
    return WaitUntil([&] { return wanted(m_lcd.Read().glass); }, timeout, 20ms);
  }

  void ExpectBlankAndOff() const { sonvira_test::ExpectBlankAndOff(m_lcd); }

  // A second start: the running host opens its info screen; null when it
  // did not show.
  static HWND OpenInfoScreen() {
    ChildProcess second({Program(), "--config"});
    EXPECT_EQ(second.Wait(), 0) << second.Output();
    HWND info = nullptr;
    WaitUntil(
        [&] {
          info = user::FindWindowA("#32770", "Sonvira 1.7 Infoscreen");
          return info != nullptr;
        },
        5s);
    return info;
  }

  server_test::LcdProcess m_lcd;
  fs::path m_config;
};

TEST_F(PlayerHostTest, ScriptPlayerOnTheGlassKeysInItsLogAndTheEndBySignal) {
  const fs::path script = testing_env::Root() / "player.txt";
  player::PlayerState state = sonvira_test::Playing();
  WriteScript(script, state);
  std::ofstream(m_config / "VarnexRemote.ini") << "[Keys]\r\n48=Pause\r\n16=VolumeUp\r\n";
  // The expected screens come from player windows of this process, which a
  // starting host would take for a running player (and its plug-in for the
  // player's playlist editor): they are drawn before the host starts.
  const Glass expected = sonvira_test::ExpectedGlass(state);
  player::PlayerState later = state;
  later.title = "Another Song";
  later.positionMs = 100000;
  const Glass changed = sonvira_test::ExpectedGlass(later);
  ChildProcess host({Program(), "--script", script.string()});

  ASSERT_TRUE(WaitForGlass([&](const Glass& glass) { return glass == expected; }))
      << m_lcd.Read().glass.ToText() << host.Output();
  // The script changes: the screen follows.
  WriteScript(script, later);
  EXPECT_TRUE(WaitForGlass([&](const Glass& glass) { return glass == changed; }));

  m_lcd.Ctl("key 48");
  m_lcd.Ctl("key 16");
  EXPECT_TRUE(WaitUntil(
      [&] { return ReadFileText(script.string() + ".log") == "40046 Pause\n40058 VolumeUp\n"; },
      5s))
      << ReadFileText(script.string() + ".log");

  host.Signal(SIGTERM);
  EXPECT_EQ(host.Wait(), 0) << host.Output();
  ExpectBlankAndOff();
}

TEST_F(PlayerHostTest, SecondStartOpensTheInfoScreenAndTheEndComesThroughIt) {
  const fs::path script = testing_env::Root() / "player.txt";
  WriteScript(script, sonvira_test::Playing());
  ChildProcess host({Program(), "--script", script.string()});
  ASSERT_TRUE(WaitForGlass([](const Glass& glass) { return glass.LitCount() > 0; }))
      << host.Output();

  HWND info = OpenInfoScreen();
  ASSERT_NE(info, nullptr);
  user::PostMessageA(info, user::WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitUntil(
      [&] { return user::FindWindowA("#32770", "Sonvira 1.7 Infoscreen") == nullptr; }, 5s));

  // Open again, SIGTERM ends the host while it shows, the display given
  // back blank and off.
  ASSERT_NE(OpenInfoScreen(), nullptr);
  host.Signal(SIGTERM);
  EXPECT_EQ(host.Wait(5s), 0) << host.Output();
  ExpectBlankAndOff();
}

TEST_F(PlayerHostTest, AnotherProgramTakingTheDisplayEndsThePlayerEvenWithItsInfoScreenOpen) {
  const fs::path script = testing_env::Root() / "player.txt";
  WriteScript(script, sonvira_test::Playing());
  ChildProcess host({Program(), "--script", script.string()});
  ASSERT_TRUE(WaitForGlass([](const Glass& glass) { return glass.LitCount() > 0; }));
  ASSERT_NE(OpenInfoScreen(), nullptr);
  arbiter_test::HoldClient other("VarnexHold", "Other", "other.exe");
  EXPECT_TRUE(other.Said("owner")) << other.Output();
  EXPECT_EQ(host.Wait(), 0) << host.Output();
}

TEST_F(PlayerHostTest, HelpAndWrongUsage) {
  ChildProcess help({Program(), "--help"});
  EXPECT_EQ(help.Wait(), 0);
  EXPECT_NE(help.Output().find("usage: varnex-player"), std::string::npos) << help.Output();
  EXPECT_NE(help.Output().find("--mpris [NAME]"), std::string::npos);
  ChildProcess wrong({Program(), "--frobnicate"});
  EXPECT_EQ(wrong.Wait(), 2);
  EXPECT_NE(wrong.Output().find("'--frobnicate'"), std::string::npos) << wrong.Output();
  ChildProcess missing({Program(), "--plugin", "/nowhere/libsonvirahelper.so", "--config"});
  EXPECT_EQ(missing.Wait(), 1);
  EXPECT_NE(missing.Output().find("/nowhere/libsonvirahelper.so"), std::string::npos)
      << missing.Output();
  EXPECT_EQ(m_lcd.Read().fields.at("handles"), "0");  // none touched the display
}

// A tone of `seconds` as a 16-bit mono WAV file.
void WriteTone(const fs::path& path, int seconds, double hertz) {
  const std::uint32_t rate = 8000;
  const std::uint32_t samples = rate * static_cast<std::uint32_t>(seconds);
  std::ofstream out(path, std::ios::binary);
  const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + samples * 2);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(samples * 2);
  for (std::uint32_t i = 0; i < samples; ++i) {
    u16(static_cast<std::uint16_t>(
        static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * hertz * i / rate))));
  }
}

// The name of the first mpv on the bus; a second one adds ".instance<pid>".
constexpr const char* kName = "org.mpris.MediaPlayer2.mpv";

// A client of the private bus asking mpv's player object.
class MprisProbe {
 public:
  explicit MprisProbe(const std::string& address) {
    sd_bus_new(&m_bus);
    sd_bus_set_address(m_bus, address.c_str());
    sd_bus_set_bus_client(m_bus, 1);
    m_ok = sd_bus_start(m_bus) >= 0;
  }
  ~MprisProbe() { sd_bus_flush_close_unref(m_bus); }
  MprisProbe(const MprisProbe&) = delete;
  MprisProbe& operator=(const MprisProbe&) = delete;
  bool Ok() const { return m_ok; }

  // Takes `name` on the bus and from then on answers nothing: a player
  // that hangs.
  bool Own(const std::string& name) { return sd_bus_request_name(m_bus, name.c_str(), 0) >= 0; }

  std::string Status(const std::string& name = kName) {
    return StringProperty(name, "PlaybackStatus");
  }
  double Volume() {
    double volume = -1;
    sd_bus_get_property_trivial(m_bus, kName, kObject, kInterface, "Volume", nullptr, 'd', &volume);
    return volume;
  }
  // Whether `name` is owned on the bus now.
  bool Owned(const std::string& name) {
    sd_bus_message* reply = nullptr;
    const bool owned = sd_bus_call_method(m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                          "org.freedesktop.DBus", "GetNameOwner", nullptr, &reply,
                                          "s", name.c_str()) >= 0;
    sd_bus_message_unref(reply);
    return owned;
  }
  // The url in the player's Metadata; "" when it cannot be read.
  std::string Url() {
    sd_bus_message* reply = nullptr;
    if (sd_bus_get_property(m_bus, kName, kObject, kInterface, "Metadata", nullptr, &reply,
                            "a{sv}") < 0) {
      return "";
    }
    std::string url;
    sd_bus_message_enter_container(reply, 'a', "{sv}");
    while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
      const char* key = nullptr;
      sd_bus_message_read_basic(reply, 's', &key);
      const char* value = nullptr;
      if (key != nullptr && std::string(key) == "xesam:url" &&
          sd_bus_message_read(reply, "v", "s", &value) > 0 && value != nullptr) {
        url = value;
      } else {
        sd_bus_message_skip(reply, "v");
      }
      sd_bus_message_exit_container(reply);
    }
    sd_bus_message_unref(reply);
    return url;
  }

 private:
  static constexpr const char* kObject = "/org/mpris/MediaPlayer2";
  static constexpr const char* kInterface = "org.mpris.MediaPlayer2.Player";

  std::string StringProperty(const std::string& player, const char* name) {
    char* value = nullptr;
    if (sd_bus_get_property_string(m_bus, player.c_str(), kObject, kInterface, name, nullptr,
                                   &value) < 0) {
      return "";
    }
    std::string text = value;
    free(value);  // NOLINT(cppcoreguidelines-no-malloc)
    return text;
  }

  sd_bus* m_bus = nullptr;
  bool m_ok = false;
};

TEST_F(PlayerHostTest, FollowsAnMprisPlayerAndSteersIt) {
  sys_test::PrivateBus bus;
  ASSERT_TRUE(bus.Up()) << "dbus-daemon did not start";
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
  const fs::path first = testing_env::Root() / "first-tone.wav";
  const fs::path second = testing_env::Root() / "second-tone.wav";
  WriteTone(first, 30, 440);
  WriteTone(second, 30, 660);
  std::ofstream(m_config / "VarnexRemote.ini")
      << "[Keys]\r\n48=Pause\r\n32=Next\r\n17=VolumeDown\r\n";

  // Drawn before the host starts, which would take the player windows it
  // comes from for a running player.
  const Glass title = sonvira_test::ExpectedGlass([] {
    player::PlayerState state;  // a local file: the same title box
    state.title = "first-tone.wav";
    state.fileName = "/first-tone.wav";
    state.length = "0:30";
    return state;
  }());

  // The player comes after the host: the host picks it up.
  ChildProcess host({Program(), "--mpris"});
  ASSERT_TRUE(WaitForGlass([](const Glass& glass) { return glass.LitCount() > 0; }))
      << host.Output();
  ChildProcess mpv({"mpv", "--no-config", "--ao=null", "--vo=null",
                    "--script=/usr/lib/mpv-mpris/mpris.so", first.string(), second.string()});
  ASSERT_TRUE(mpv.Started());
  MprisProbe probe(bus.Address());
  ASSERT_TRUE(probe.Ok());
  ASSERT_TRUE(WaitUntil([&] { return probe.Status() == "Playing"; })) << mpv.Output();

  // The title (the file name, as mpv names it) below the time, and a bar
  // that grows.
  int tick = 0;
  ASSERT_TRUE(WaitForGlass([&](const Glass& glass) {
    tick = LastTick(glass);
    return tick >= 2 && DrawnIn(glass, 0, 20, 128, 56) > 0;
  })) << m_lcd.Read().glass.ToText()
      << host.Output();
  EXPECT_TRUE(WaitForGlass([&](const Glass& glass) { return LastTick(glass) > tick; }));
  // The title line is the file name's: below the time's box its pixels are
  // those of the title alone drawn into the same box.
  const Glass glass = m_lcd.Read().glass;
  for (int y = 24; y < 58; ++y) {
    for (int x = 0; x < 128; ++x) {
      ASSERT_EQ(Drawn(glass, x, y), Drawn(title, x, y)) << x << "," << y;
    }
  }

  // "Pause" pauses; "VolumeDown" lowers the volume by 5 %; "Next" goes on
  // to the second file.
  m_lcd.Ctl("key 48");
  EXPECT_TRUE(WaitUntil([&] { return probe.Status() == "Paused"; }, 5s)) << probe.Status();
  const double volume = probe.Volume();
  m_lcd.Ctl("key 17");
  EXPECT_TRUE(WaitUntil([&] { return std::fabs(probe.Volume() - (volume - 0.05)) < 0.011; }, 5s))
      << probe.Volume() << host.Output();
  m_lcd.Ctl("key 32");
  EXPECT_TRUE(
      WaitUntil([&] { return probe.Url().find("second-tone.wav") != std::string::npos; }, 5s))
      << probe.Url();

  host.Signal(SIGTERM);
  EXPECT_EQ(host.Wait(), 0) << host.Output();
  ExpectBlankAndOff();
  mpv.Signal(SIGTERM);
  mpv.Wait();
}

// mpv with mpv-mpris, silent, on the session bus of the environment.
std::vector<std::string> Mpv(const std::vector<std::string>& more) {
  std::vector<std::string> argv = {"mpv", "--no-config", "--ao=null", "--vo=null",
                                   "--script=/usr/lib/mpv-mpris/mpris.so"};
  argv.insert(argv.end(), more.begin(), more.end());
  return argv;
}

// The moments, in ms, at which the helper started composing, from the
// host's frame log.
std::vector<long long> FrameTimes(const fs::path& log) {
  std::vector<long long> times;
  std::istringstream in(ReadFileText(log));
  for (long long t = 0; in >> t;) times.push_back(t);
  return times;
}

TEST_F(PlayerHostTest, ThePlayerPausedByTheRemoteStaysFollowed) {
  sys_test::PrivateBus bus;
  ASSERT_TRUE(bus.Up()) << "dbus-daemon did not start";
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
  const fs::path tone = testing_env::Root() / "tone.wav";
  WriteTone(tone, 30, 440);
  std::ofstream(m_config / "VarnexRemote.ini") << "[Keys]\r\n48=Pause\r\n49=Play\r\n";
  MprisProbe probe(bus.Address());
  ASSERT_TRUE(probe.Ok());

  // A paused player whose name sorts first, then one that plays.
  ChildProcess paused(Mpv({"--pause", tone.string()}));
  ASSERT_TRUE(WaitUntil([&] { return probe.Status(kName) == "Paused"; })) << paused.Output();
  ChildProcess playing(Mpv({tone.string()}));
  const std::string second = std::string(kName) + ".instance" + std::to_string(playing.Pid());
  ASSERT_TRUE(WaitUntil([&] { return probe.Status(second) == "Playing"; })) << playing.Output();

  const fs::path frames = testing_env::Root() / "frames.log";
  setenv("VARNEX_PLAYER_FRAME_LOG", frames.c_str(), 1);
  ChildProcess host({Program(), "--mpris"});
  unsetenv("VARNEX_PLAYER_FRAME_LOG");
  // The playing one is on the glass: its bar has ticks, the paused one's
  // (at 0:00) none.
  ASSERT_TRUE(WaitForGlass([](const Glass& glass) { return LastTick(glass) >= 2; }))
      << m_lcd.Read().glass.ToText() << host.Output();

  // Paused with the remote, it stays on the glass and the one the keys
  // steer: a few drawing cycles later its bar is still there.
  m_lcd.Ctl("key 48");
  EXPECT_TRUE(WaitUntil([&] { return probe.Status(second) == "Paused"; }, 5s));
  const std::size_t pausedAt = FrameTimes(frames).size();
  ASSERT_TRUE(WaitUntil([&] { return FrameTimes(frames).size() >= pausedAt + 4; }, 10s));
  EXPECT_GE(LastTick(m_lcd.Read().glass), 2) << m_lcd.Read().glass.ToText();
  m_lcd.Ctl("key 49");
  EXPECT_TRUE(WaitUntil([&] { return probe.Status(second) == "Playing"; }, 5s))
      << probe.Status(second);
  EXPECT_EQ(probe.Status(kName), "Paused");

  host.Signal(SIGTERM);
  EXPECT_EQ(host.Wait(), 0) << host.Output();
  playing.Signal(SIGTERM);
  paused.Signal(SIGTERM);
  playing.Wait();
  paused.Wait();
}

TEST_F(PlayerHostTest, APlayerThatNeverAnswersHoldsUpNeitherTheScreenNorTheEnd) {
  sys_test::PrivateBus bus;
  ASSERT_TRUE(bus.Up()) << "dbus-daemon did not start";
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
  const fs::path tone = testing_env::Root() / "tone.wav";
  WriteTone(tone, 30, 440);
  MprisProbe probe(bus.Address());
  ASSERT_TRUE(probe.Ok());
  // Its name sorts before mpv's.
  MprisProbe hung(bus.Address());
  ASSERT_TRUE(hung.Ok() && hung.Own("org.mpris.MediaPlayer2.hung"));
  ChildProcess mpv(Mpv({tone.string()}));
  ASSERT_TRUE(WaitUntil([&] { return probe.Status(kName) == "Playing"; })) << mpv.Output();

  const fs::path frames = testing_env::Root() / "frames.log";
  setenv("VARNEX_PLAYER_FRAME_LOG", frames.c_str(), 1);
  ChildProcess host({Program(), "--mpris"});
  unsetenv("VARNEX_PLAYER_FRAME_LOG");
  ASSERT_TRUE(WaitForGlass([](const Glass& glass) { return LastTick(glass) >= 2; }))
      << m_lcd.Read().glass.ToText() << host.Output();

  // Three seconds of drawing cycles from here on, each at most 500 ms
  // after the one before.
  const std::size_t start = FrameTimes(frames).size();
  ASSERT_TRUE(WaitUntil([&] { return FrameTimes(frames).size() >= start + 15; }, 15s));
  const std::vector<long long> times = FrameTimes(frames);
  long long largest = 0;
  for (std::size_t i = start + 1; i < times.size(); ++i) {
    largest = std::max(largest, times[i] - times[i - 1]);
  }
  std::printf("drawing cycles beside a silent player: %zu in %lld ms, largest gap %lld ms\n",
              times.size() - start - 1, times.back() - times[start], largest);
  EXPECT_LE(largest, 500);

  host.Signal(SIGTERM);
  EXPECT_EQ(host.Wait(5s), 0) << host.Output();
  ExpectBlankAndOff();
  mpv.Signal(SIGTERM);
  mpv.Wait();
}

}  // namespace
