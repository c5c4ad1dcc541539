/*
 * Helpers shared by the device component tests: Hex turns report bytes into the replay tool's text
 * lines, WhiteWithBlack and GlassOf build an expected frame and the glass it should light, and
 * PixtorFixture joins a simulated backend to an emulated module. The fixture's constructor sends
 * every written report into that module, so the module's glass follows the reports, while Take
 * drains the backend's own record of them.
 */
#include "server/tests/PixtorFixture.h"

#include <cstdio>

namespace pixtor_test {

std::string Hex(std::span<const BYTE> bytes) {
  std::string text;
  for (BYTE byte : bytes) {
    // Two hex digits and the terminator fit in four chars, since "%02x" of a byte is at most "ff".
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02x", byte);
    if (!text.empty()) {
      text += ' ';
    }
    text += digits;
  }
  return text;
}

orvane::Picture WhiteWithBlack(std::initializer_list<std::pair<int, int>> black) {
  orvane::Picture picture(orvane::TPixtor::kFrameWidth, orvane::TPixtor::kFrameHeight,
                          orvane::kWhite);
  for (auto [x, y] : black) {
    picture.SetPixel(x, y, orvane::kBlack);
  }
  return picture;
}

lcdmodule::Glass GlassOf(const orvane::Picture& picture) {
  lcdmodule::Glass glass;
  for (int y = 0; y < lcdmodule::kGlassHeight; ++y) {
    for (int x = 0; x < lcdmodule::kGlassWidth; ++x) {
      glass.Set(x, y, orvane::Picture::IsLit(picture.Pixel(x, y)));
    }
  }
  return glass;
}

PixtorFixture::PixtorFixture() {
  // The path argument is ignored, so reports written to any simulated device all feed this one
  // module.
  sim->SetReportSink(
      [this](const std::string&, std::span<const BYTE> bytes) { module.Feed(bytes); });
}

void PixtorFixture::Create() {
  pixtor = std::move(
      orvane::TPixtor::Create(hid::ControllerConfig{{sim}, hid::Notifications::Immediate}).Value());
}

std::vector<std::string> PixtorFixture::Take() {
  std::vector<std::string> lines;
  for (const auto& report : sim->Reports()) {
    lines.push_back(Hex(report.bytes));
  }
  // Clearing after copying makes each Take return only the reports written since the previous
  // call.
  sim->ClearReports();
  return lines;
}

}  // namespace pixtor_test
