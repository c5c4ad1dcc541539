#pragma once
// Reading a picture file for the replay tool: BMP (1, 4, 8, 16, 24 or 32
// bits) or PBM (P1, P4), through the platform's readers.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "server/Picture.h"

namespace replay {

// The file's bytes; on failure returns false and says why in `error`.
bool PictureFromFileBytes(std::span<const std::uint8_t> bytes, orvane::Picture& picture,
                          std::string& error);

// On failure returns false and says why, naming the file, in `error`.
bool LoadPicture(const std::filesystem::path& file, orvane::Picture& picture, std::string& error);

}  // namespace replay
