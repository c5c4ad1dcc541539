#pragma once
// Pictures a user hands orvane-show: BMP, PBM (P1, P4) or PNG files, told
// apart by their first bytes, read into a bitmap of the drawing layer.

#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/gdi/BmpFile.h"

namespace orvane_show {

// The picture in `data`; an error that names the kind when it is damaged,
// or says that it is none of the three.
gdi::BitmapResult ReadPicture(std::span<const std::uint8_t> data);

// The picture in the file at `path`; errors name the file.
gdi::BitmapResult ReadPictureFile(const std::filesystem::path& path);

// A PNG file of any colour type; transparent parts are put on white. Larger
// than 4096 on a side is refused, as for BMP files.
gdi::BitmapResult ReadPng(std::span<const std::uint8_t> data);

}  // namespace orvane_show
