#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace ui::test {

// Where a test writes a picture for people to look at: "shots/" beside the test program,
// so pictures stay in the build directory (whatever the working directory) and out of the
// source tree.
inline std::filesystem::path picturePath(const std::string& name) {
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  auto dir = (error ? std::filesystem::temp_directory_path() : exe.parent_path()) / "shots";
  std::filesystem::create_directories(dir, error);
  return dir / name;
}

}  // namespace ui::test
