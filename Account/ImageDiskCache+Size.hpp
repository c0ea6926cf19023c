#pragma once

#include <filesystem>

namespace ui {
class ImageDiskCache;
}  // namespace ui

/// How much the image loader's disk cache holds, for the settings screen.
namespace Size {

// Megabytes (of 1,048,576 bytes) of every entry below the cache's folder, files and
// sub-folders alike, each by its own size; an entry whose attributes cannot be read
// counts 0, an empty or missing folder gives 0. Summed entry by entry into a float, as
// the size was always shown. Walks the folder synchronously on the calling thread.
float checkTmpSize(const ui::ImageDiskCache& cache);
float checkTmpSize(const std::filesystem::path& folder);

}  // namespace Size
