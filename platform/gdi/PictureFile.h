#pragma once
// Picture files a user hands the tools: BMP, PBM (P1, P4) or PNG files, told
// apart by their first bytes, read into a bitmap of the drawing layer.

#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/gdi/BmpFile.h"

namespace gdi {

// The picture in `data`; an error that names the kind when it is damaged,
// or says that it is none of the three.
BitmapResult ReadPicture(std::span<const std::uint8_t> data);

// The picture in the file at `path`; errors name the file.
BitmapResult ReadPictureFile(const std::filesystem::path& path);

// A PNG file of any colour type; transparent parts are put on white. Larger
// than 4096 on a side is refused, as for BMP files.
BitmapResult ReadPng(std::span<const std::uint8_t> data);

}  // namespace gdi
