/*
 * Draws the TV status screen and hands it to the display server. ComposeTvScreen always draws the
 * clock. Only when an application driver exists does it ask whether media is playing to pick the
 * percentage key, read that value through ReadDataValue and turn it into tenths with
 * ProgressTenths. It then picks the main text: a DVD label, a media label, or the channel number
 * plus the data manager's title. Any failed read reports the error and returns before
 * SendCanvasToDisplay, so that cycle hands nothing over, and the next call starts again on a fresh
 * canvas.
 */
#include "plugins/telvane/internal/TvScreen.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <ctime>

#include "clientkit/CanvasSurface.h"
#include "clientkit/ControlWrapper.h"
#include "clientkit/Display.h"
#include "clientkit/FittedText.h"
#include "clientkit/ProgressBar.h"

namespace telvane {
namespace {

std::string ClockNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[128];
  // The reentrant localtime_r is used; a failed conversion or formatting gives an empty clock.
  if (localtime_r(&now, &local) == nullptr ||
      std::strftime(text, sizeof text, "%H:%M", &local) == 0)
    return "";
  return text;
}

void DrawText(HDC dc, const RECT& box, const std::string& text) {
  clientkit::DrawFittedText(dc, box.left, box.top, box.right, box.bottom, text.c_str(),
                            clientkit::kFitCapDefault);
}

// Boxes are left, top, right, bottom; a top of -2 lets the first text line start slightly above
// the canvas edge.
constexpr RECT kClockBox{100, -2, 128, 12};
constexpr RECT kNumberBox{56, -2, 99, 12};
constexpr RECT kMainBox{0, 10, 128, 58};

}  // namespace

HRESULT ReadDataValue(const HostLink& link, const std::string& key, std::string* value,
                      std::string* error) {
  value->clear();
  // A missing data manager is not a failure: S_FALSE passes FAILED, and the value stays empty.
  if (!link.dataManager) return com::S_FALSE;
  return link.dataManager->GetString(kDispidValue, key, value, error);
}

long ProgressTenths(const std::string& percentage) {
  std::size_t i = 0;
  while (i < percentage.size() && std::isspace(static_cast<unsigned char>(percentage[i]))) ++i;
  bool negative = false;
  if (i < percentage.size() && (percentage[i] == '+' || percentage[i] == '-')) {
    negative = percentage[i] == '-';
    ++i;
  }
  // Saturates rather than overflows: a huge percentage only means "done".
  // The digits are kept while their tenths still fit.
  long value = 0;
  bool huge = false;
  // Parsing stops at the first non-digit, so " 7.9%" reads as 7, giving 70 tenths.
  for (; i < percentage.size() && std::isdigit(static_cast<unsigned char>(percentage[i])); ++i) {
    const long digit = percentage[i] - '0';
    // This keeps (value*10+digit)*10 within LONG_MAX; with 64-bit long, 92233720368547758 takes a
    // final 0 (giving 9223372036854775800) but not a 1, which saturates.
    if (huge || value > (LONG_MAX / 10 - digit) / 10) {
      huge = true;
    } else {
      value = value * 10 + digit;
    }
  }
  value = huge ? LONG_MAX : value * 10;
  // A negative value yields -LONG_MAX at most, and any value that is not positive draws no bar.
  return negative ? -value : value;
}

bool ComposeTvScreen(const HostLink& link, clientkit::COrvaneX& server, std::string& clockText,
                     HMODULE resources) {
  // Step 1.
  clockText = ClockNow();
  clientkit::CanvasSurface canvas(kTelvaneBackground, resources);
  const HDC dc = canvas.Dc();
  // Step 2.
  DrawText(dc, kClockBox, clockText);

  // Step 3: without the TV program's object the clock is all there is.
  if (link.application) {
    const DispatchDriver& app = *link.application;
    std::string error;
    // The report uses E_FAIL together with the reason text that the failing call just wrote into
    // `error`.
    const auto fail = [&error](const char* what) {
      clientkit::ReportAutomationError(what, com::E_FAIL, error);
      return false;
    };
    // Step 4.
    bool media = false;
    // This first answer only chooses which percentage key to read; the percentage is read before
    // the DVD check, so a DVD with media false uses the TV percentage.
    if (com::FAILED(app.CallBool(kDispidIsMedia, com::DISPATCH_METHOD, &media, &error)))
      return fail("IsMediaPlayback");
    std::string percentage;
    if (com::FAILED(ReadDataValue(link, media ? kKeyMediaPercentage : kKeyTvPercentage, &percentage,
                                  &error)))
      return fail("DataManager value");
    const long tenths = ProgressTenths(percentage);
    // Steps 5 to 7.
    bool dvd = false;
    if (com::FAILED(app.CallBool(kDispidIsDvd, com::DISPATCH_METHOD, &dvd, &error)))
      return fail("IsDVDPlayback");
    std::string mainText;
    if (dvd) {
      mainText = "DVD Playback";
    } else {
      // The label follows this second answer, not the first.
      if (com::FAILED(app.CallBool(kDispidIsMedia, com::DISPATCH_METHOD, &media, &error)))
        return fail("IsMediaPlayback");
      if (media) {
        mainText = "Media Playback";
      } else {
        LONG number = 0;
        if (com::FAILED(app.GetLong(kDispidChannelNumber, &number, &error)))
          return fail("ChannelNumber");
        char numberText[32];
        // The number is drawn before the title is read, but a failed title read still sends
        // nothing.
        std::snprintf(numberText, sizeof numberText, "#%d", static_cast<int>(number));
        DrawText(dc, kNumberBox, numberText);
        if (com::FAILED(ReadDataValue(link, kKeyTitle, &mainText, &error)))
          return fail("DataManager value");
      }
    }
    // Step 8: no bar at all, not even its outline, without progress.
    DrawText(dc, kMainBox, mainText);
    if (tenths > 0) {
      const long capped = tenths > 1000 ? 1000 : tenths;
      // The bar spans 125 units at most: 500 tenths gives 62 (62.5 truncated), 70 gives 8, and
      // 2500 is capped to 1000, giving 125.
      clientkit::DrawProgressBar(dc, static_cast<int>(capped * 125.0 / 1000.0));
    }
  }
  // Step 9.
  clientkit::SendCanvasToDisplay(server, canvas);
  return true;
}

}  // namespace telvane
