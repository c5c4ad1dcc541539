/*
 * Parses priority and widget-type names, and keeps every client's screens in one ScreenSet that
 * decides which screen is shown. Screens are owned in insertion order, and each gets a rising
 * order number. m_shown points into that vector, so removal clears it through Show before erasing.
 * Tick counts down the shown screen's timeout and rotates through the top class once a duration
 * passes; in every other case it falls back to Choose, which switches to the earliest-added screen
 * of the top class.
 */
#include "hosts/lcdproc/internal/Screens.h"

#include <algorithm>
#include <cstdlib>

namespace lcdproc {

std::optional<Priority> ParsePriority(const std::string& text) {
  static const std::map<std::string, Priority> kNames = {
      {"hidden", Priority::kHidden}, {"background", Priority::kBackground},
      {"info", Priority::kInfo},     {"foreground", Priority::kForeground},
      {"alert", Priority::kAlert},   {"input", Priority::kInput},
  };
  // Only a name reaches alert or input; a number maps to foreground, info or background.
  if (const auto it = kNames.find(text); it != kNames.end()) return it->second;
  // At most nine digits keeps strtol within long, and signs such as "+3" or "-5" are refused here.
  if (text.empty() || text.size() > 9 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const long number = std::strtol(text.c_str(), nullptr, 10);
  // "0" is refused; "64" is foreground, "100" info, "192" background.
  if (number < 1) return std::nullopt;
  if (number <= 64) return Priority::kForeground;
  if (number < 192) return Priority::kInfo;
  return Priority::kBackground;
}

std::optional<WidgetType> ParseWidgetType(const std::string& text) {
  static const std::map<std::string, WidgetType> kNames = {
      {"string", WidgetType::kString},     {"title", WidgetType::kTitle},
      {"hbar", WidgetType::kHbar},         {"vbar", WidgetType::kVbar},
      {"pbar", WidgetType::kPbar},         {"icon", WidgetType::kIcon},
      {"scroller", WidgetType::kScroller}, {"frame", WidgetType::kFrame},
      {"num", WidgetType::kNum},
  };
  if (const auto it = kNames.find(text); it != kNames.end()) return it->second;
  return std::nullopt;
}

Widget* Screen::FindWidget(const std::string& widgetId) {
  for (Widget& widget : widgets) {
    if (widget.id == widgetId) return &widget;
  }
  return nullptr;
}

bool ScreenSet::Add(int client, const std::string& id) {
  // Ids only have to differ within one client; two clients may each have a screen "C".
  if (Find(client, id) != nullptr) return false;
  auto screen = std::make_unique<Screen>();
  screen->id = id;
  screen->client = client;
  screen->name = id;
  // Order numbers are never reused, so rotation keeps the order the screens were added in, even
  // after removals.
  screen->order = m_nextOrder++;
  m_screens.push_back(std::move(screen));
  return true;
}

bool ScreenSet::Remove(int client, const std::string& id) {
  const auto it = std::find_if(m_screens.begin(), m_screens.end(),
                               [&](const auto& s) { return s->client == client && s->id == id; });
  if (it == m_screens.end()) return false;
  // m_shown must be cleared before erase, or it would point at a freed screen.
  if (m_shown == it->get()) Show(nullptr);
  m_screens.erase(it);
  return true;
}

void ScreenSet::RemoveClient(int client) {
  if (m_shown != nullptr && m_shown->client == client) Show(nullptr);
  std::erase_if(m_screens, [client](const auto& s) { return s->client == client; });
}

Screen* ScreenSet::Find(int client, const std::string& id) {
  for (const auto& screen : m_screens) {
    if (screen->client == client && screen->id == id) return screen.get();
  }
  return nullptr;
}

Priority ScreenSet::TopPriority() const {
  Priority top = Priority::kHidden;
  // Because kHidden is the lowest value, an empty set yields kHidden.
  for (const auto& screen : m_screens) top = std::max(top, screen->priority);
  return top;
}

void ScreenSet::Show(Screen* screen) {
  // The version changes only for a different screen, but the shown time restarts on every call.
  if (screen != m_shown) ++m_shownVersion;
  m_shown = screen;
  m_shownFor = 0;
}

void ScreenSet::Tick() {
  if (m_shown == nullptr) {
    Choose();
    return;
  }
  ++m_shownFor;
  // A timeout counts the time the screen is shown; at its end the screen goes.
  if (m_shown->timeout > 0 && --m_shown->timeout == 0) {
    Remove(m_shown->client, m_shown->id);
    Choose();
    return;
  }
  const Priority top = TopPriority();
  const bool rotates =
      top == Priority::kBackground || top == Priority::kInfo || top == Priority::kForeground;
  // Using max(1, duration) makes a zero or negative duration still wait one tick. Alert and input
  // screens never rotate.
  if (rotates && m_shown->priority == top && m_shownFor >= std::max(1, m_shown->duration)) {
    // Step 1: the next screen of the top class after the shown one, in the
    // order they were added, coming round to the first.
    Screen* next = nullptr;
    Screen* first = nullptr;
    for (const auto& screen : m_screens) {
      if (screen->priority != top) continue;
      if (first == nullptr || screen->order < first->order) first = screen.get();
      // Example: with orders 3, 5 and 8, a shown 5 passes to 8, and a shown 8 finds no next and
      // wraps to 3.
      if (screen->order > m_shown->order && (next == nullptr || screen->order < next->order)) {
        next = screen.get();
      }
    }
    // Step 2: the same screen again only restarts its time.
    Screen* chosen = next != nullptr ? next : first;
    if (chosen == m_shown) {
      m_shownFor = 0;
    } else {
      Show(chosen);
    }
    return;
  }
  Choose();
}

void ScreenSet::Choose() {
  const Priority top = TopPriority();
  if (top == Priority::kHidden) {
    if (m_shown != nullptr) Show(nullptr);
    return;
  }
  // A shown screen of the top class stays; a higher class arriving, or the shown one falling below
  // top, forces a switch.
  if (m_shown != nullptr && m_shown->priority == top) return;
  // A screen of the top class takes over at once: the first of them added.
  Screen* chosen = nullptr;
  for (const auto& screen : m_screens) {
    if (screen->priority == top && (chosen == nullptr || screen->order < chosen->order)) {
      chosen = screen.get();
    }
  }
  Show(chosen);
}

}  // namespace lcdproc
