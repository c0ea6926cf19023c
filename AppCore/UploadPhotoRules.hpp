#pragma once

#include "Platform/ui/Geometry.hpp"

#include <cstddef>
#include <optional>

// The fixed rules by which picked photos are shrunk and recompressed before upload.
namespace upload {

// The size (points) a photo of `size` is redrawn to, or nothing to keep it as it is.
// `tallScreen`: the main screen is at least 568 points high or wide.
std::optional<ui::Size> scaledPhotoSize(ui::Size size, bool tallScreen);

// The byte length the one recompression aims at, for a first JPEG (quality 1) of
// `length` bytes.
size_t jpegTargetLength(size_t length);

// The quality of the recompression: the target over the first length, a ratio of byte
// lengths (1 or more reads as the best quality).
double jpegRecompressionQuality(size_t length);

}  // namespace upload
