#pragma once
// PNG snapshots of the glass: 128 × 64 pixels, one bit each, black where a
// pixel is lit, as a viewer sees the module mounted (turned by 180° from the
// device orientation, so it matches the picture a program sent). The LED
// states go into a text chunk "LEDs" as five digits, LED 1 first, 1 = lit.

#include <array>
#include <filesystem>
#include <string>

#include "devices/lcdmodule/Glass.h"
#include "devices/lcdmodule/LcdModule.h"

namespace lcdmodule {

// Writes the snapshot through a temporary file renamed into place, so a
// reader never sees half a picture. False with `error` set on failure.
bool WritePngSnapshot(const std::filesystem::path& path, const Glass& glass,
                      const std::array<bool, kLedCount>& leds, std::string& error);

}  // namespace lcdmodule
