/*
 * Measures the image cache on disk in megabytes, walking its folder recursively and adding up the
 * entries.
 */
#include "Account/ImageDiskCache+Size.hpp"
#include "Platform/kit/ImageDiskCache.hpp"

#include <sys/stat.h>

#include <system_error>

namespace Size {

float checkTmpSize(const ui::ImageDiskCache& cache) {
  return checkTmpSize(cache.diskCachePath());
}

float checkTmpSize(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  float total = 0;
  std::error_code error;
  // The error-code form makes a missing folder end in a total of 0 instead of an exception;
  // sub-folders without read permission are skipped.
  fs::recursive_directory_iterator entries(folder, fs::directory_options::skip_permission_denied, error);
  if (error) { return total; }
  for (; entries != fs::recursive_directory_iterator(); entries.increment(error)) {
    if (error) { break; }
    // The entry itself, not what a link points to.
    struct stat attributes {};
    const fs::path full = folder / fs::relative(entries->path(), folder, error);
    const bool readable = !error && ::lstat(full.c_str(), &attributes) == 0;
    const double bytes = readable ? static_cast<double>(attributes.st_size) : 0;
    // Each step is computed in double and then rounded to float; a file of 524,288 bytes adds 0.5.
    total = static_cast<float>(static_cast<double>(total) + bytes * (1.0 / 1024) * (1.0 / 1024));
  }
  return total;
}

}  // namespace Size
