/*
 * Works out what the helper's screen should look like on the LCD module, and checks that the
 * module is left blank. ExpectedGlass builds the player windows for a given state, composes the
 * screen onto a canvas holding the background, and passes the black pixels to TurnedGlass.
 * ExpectBlankAndOff reads the module's state and checks that no glass is lit and that the "lcd"
 * field reads "off".
 */
#include "plugins/sonvirahelper/tests/ScreenGlass.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "clientkit/CanvasSurface.h"
#include "hosts/player/PlayerWindows.h"
#include "platform/gdi/Gdi.h"
#include "plugins/sonvirahelper/internal/PlayerScreen.h"
#include "server/tests/LcdProcess.h"

namespace sonvira_test {

player::PlayerState Playing() {
  player::PlayerState state;
  state.sampleRate = 44;
  state.bitRate = 192;
  state.channels = 2;
  state.positionMs = 61000;
  state.index = 0;
  state.fileName = "/music/song.ogg";
  state.title = "Artist - Song";
  state.length = "2:02";
  return state;
}

lcdmodule::Glass ExpectedGlass(const player::PlayerState& state) {
  player::FixedSource source;
  source.state = state;
  player::PlayerWindows windows(source);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros need a void function; a failed Create
  // is recorded and the screen is still composed.
  EXPECT_TRUE(windows.Create());
  clientkit::CanvasSurface canvas(sonvira::IDB_SCREEN_BACKGROUND);
  sonvira::ComposePlayerScreen(windows.Main(), canvas.Dc());
  const gdi::Bitmap& pixels =
      *gdi::BitmapOf(static_cast<HBITMAP>(gdi::GetCurrentObject(canvas.Dc(), OBJ_BITMAP)));
  std::vector<std::pair<int, int>> black;
  // Scans the 128 × 64 screen row by row and records each black pixel as an (x, y) pair.
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 128; ++x) {
      if (pixels.IsBlack(x, y)) black.emplace_back(x, y);
    }
  }
  return server_test::TurnedGlass(black);
}

void ExpectBlankAndOff(const server_test::LcdProcess& lcd) {
  const auto state = lcd.Read();
  EXPECT_EQ(state.glass.LitCount(), 0u) << state.glass.ToText();
  EXPECT_EQ(state.fields.at("lcd"), "off");
}

}  // namespace sonvira_test
