#pragma once
// Reading a picture file for the replay tool: BMP, PBM (P1, P4) or PNG,
// through the platform's picture file reader.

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
