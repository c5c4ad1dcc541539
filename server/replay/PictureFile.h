#pragma once
// Reading a picture file for the replay tool: PBM (P1, P4) here, BMP
// through the platform's reader.

#include <filesystem>
#include <string>

#include "server/Picture.h"

namespace replay {

// On failure returns false and says why in `error`.
bool LoadPicture(const std::filesystem::path& file, Picture& picture, std::string& error);

}  // namespace replay
