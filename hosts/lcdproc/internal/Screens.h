#pragma once
// What LCDproc clients put on the display: each client's screens, each
// screen's widgets, and the choice of the screen shown (priority classes,
// rotation by duration, timeouts), all counted in ticks of 1/8 s.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lcdproc {

// The module's text grid.
inline constexpr int kColumns = 21;
inline constexpr int kRows = 8;
inline constexpr int kCellWidth = 6;
inline constexpr int kCellHeight = 8;

// Low to high; a screen of a higher class shows at once.
enum class Priority { kHidden, kBackground, kInfo, kForeground, kAlert, kInput };

// "info", "foreground", … or a number (1–64 foreground, 65–191 info, 192
// and up background); nothing for anything else.
std::optional<Priority> ParsePriority(const std::string& text);

enum class WidgetType { kString, kTitle, kHbar, kVbar, kPbar, kIcon, kScroller, kFrame, kNum };

std::optional<WidgetType> ParseWidgetType(const std::string& text);

struct Widget {
  std::string id;
  WidgetType type = WidgetType::kString;
  std::string frame;  // the frame it is in ("" for the screen)
  // Position (1-based cells) of string, bars, icon, num; left/top of
  // scroller and frame.
  int x = 1;
  int y = 1;
  int right = 0;   // scroller, frame
  int bottom = 0;  // scroller, frame
  int width = 0;   // frame's inner width; pbar's width in cells
  int height = 0;  // frame's inner height
  int length = 0;  // bars: pixels; pbar: promille; num: the digit (10 a colon)
  char direction = 'h';
  int speed = 0;        // scroller, frame: ticks per step (negative: steps per tick)
  std::string text;     // UTF-8; icon: its name; pbar: begin label
  std::string endText;  // pbar's end label
  bool set = false;     // a widget never set shows nothing
};

enum class Heartbeat { kOpen, kOn, kOff };
enum class Backlight { kOpen, kOn, kOff, kToggle, kBlink, kFlash };

struct Screen {
  std::string id;
  int client = 0;
  std::string name;
  Priority priority = Priority::kInfo;
  int duration = 32;  // ticks shown before the next of its class
  int timeout = -1;   // ticks it may still be shown before it goes; -1 never
  Heartbeat heartbeat = Heartbeat::kOpen;
  Backlight backlight = Backlight::kOpen;
  int cursor = 0;  // off; the cursor is kept for clients, not drawn
  int cursorX = 1;
  int cursorY = 1;
  std::vector<Widget> widgets;
  std::set<std::string> keys;  // key_add: keys it takes while shown
  std::uint64_t order = 0;     // when it was added: the rotation's order

  Widget* FindWidget(const std::string& widgetId);
};

// Every client's screens and the one shown.
class ScreenSet {
 public:
  // Adds a screen of `client`; false when the client has one of that id.
  bool Add(int client, const std::string& id);
  bool Remove(int client, const std::string& id);
  // Every screen of a client, when it goes.
  void RemoveClient(int client);
  Screen* Find(int client, const std::string& id);

  // One tick: the shown screen's time runs (a timeout ends it, a duration
  // passes it on to the next of its class) and the choice is made again.
  void Tick();
  // Chooses again without time passing (after a change of the screens).
  void Choose();
  const Screen* Shown() const { return m_shown; }
  // Counts every time another screen (or none) comes to be shown.
  std::uint64_t ShownVersion() const { return m_shownVersion; }

  // The highest class among the screens; kHidden when there are none.
  Priority TopPriority() const;
  std::size_t Count() const { return m_screens.size(); }

 private:
  void Show(Screen* screen);

  std::vector<std::unique_ptr<Screen>> m_screens;
  Screen* m_shown = nullptr;
  int m_shownFor = 0;  // ticks the shown screen has been on
  std::uint64_t m_nextOrder = 0;
  std::uint64_t m_shownVersion = 0;
};

}  // namespace lcdproc
