/*
 * Compares the measured size of a cache folder, in megabytes, with sums worked out from files the
 * tests write into a temporary home. File contents count in full, and subfolders and links add the
 * size of their own entry, which `ownSize` reads from the file system because it varies between
 * systems. The top folder's own entry is left out.
 */
#include "Account/ImageDiskCache+Size.hpp"
#include "Platform/kit/ImageDiskCache.hpp"
#include "tests/Platform/base/TempHome.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr double kSizeTestMegabyte = 1048576;

class ImageDiskCacheSizeTest : public testing::Test {
 protected:
  void write(const fs::path& relative, size_t bytes) {
    fs::create_directories((folder_ / relative).parent_path());
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before anything is measured.
    std::ofstream(folder_ / relative, std::ios::binary) << std::string(bytes, 'x');
  }
  // An entry's own size as its attributes give it (a folder counts its own entry).
  static double ownSize(const fs::path& path) {
    struct stat attributes {};
    // `lstat` describes a link itself where `stat` would follow it and fail on the dangling one. A
    // path that can't be read counts as 0.
    return ::lstat(path.c_str(), &attributes) == 0 ? static_cast<double>(attributes.st_size) : 0;
  }

  base::test::TempHome home_;
  // Built from `home_`, so it must be declared after it. The folder itself is not created here.
  fs::path folder_ = home_.dir() / "cache";
};

TEST_F(ImageDiskCacheSizeTest, AMissingOrEmptyFolderIsZero) {
  EXPECT_EQ(Size::checkTmpSize(folder_), 0.0f);
  fs::create_directories(folder_);
  EXPECT_EQ(Size::checkTmpSize(folder_), 0.0f);
}

TEST_F(ImageDiskCacheSizeTest, CountsFilesAndFoldersAllTheWayDown) {
  write("a", 1048576);
  write("sub/b", 524288);
  write("sub/deeper/c", 262144);
  fs::create_symlink("/nonexistent/target", folder_ / "dangling");  // the link itself counts, not its target
  const double expected = (1048576 + 524288 + 262144 + ownSize(folder_ / "sub") + ownSize(folder_ / "sub/deeper") +
                           ownSize(folder_ / "dangling")) /
                          kSizeTestMegabyte;
  EXPECT_NEAR(Size::checkTmpSize(folder_), expected, 1e-6);
}

TEST_F(ImageDiskCacheSizeTest, AFolderItCannotReadAddsNothingOfItsContentAndTheWalkGoesOn) {
  write("a", 1048576);
  write("locked/hidden", 1048576);
  write("z", 1048576);
  fs::permissions(folder_ / "locked", fs::perms::none);
  // Root reads every folder whatever its permissions.
  const bool readable = ::access((folder_ / "locked").c_str(), R_OK | X_OK) == 0;
  // Two readable files of 1 MB, the locked folder's own entry, and the hidden megabyte only if
  // this user can read it.
  const double expected = (2 * 1048576 + ownSize(folder_ / "locked") + (readable ? 1048576 : 0)) / kSizeTestMegabyte;
  EXPECT_NEAR(Size::checkTmpSize(folder_), expected, 1e-6);
  // Gives the permissions back so that the temporary home can be cleared away.
  fs::permissions(folder_ / "locked", fs::perms::owner_all);
}

TEST_F(ImageDiskCacheSizeTest, TheTotalIsASinglePrecisionRunningSum) {
  // 3000 entries of one byte: each adds about 9.5e-7 MB to a float total.
  for (int i = 0; i < 3000; ++i) { write("f" + std::to_string(i), 1); }
  float expected = 0;
  for (int i = 0; i < 3000; ++i) {
    // One byte is 1 / 1048576 MB, so the sum ends near 0.00286. The entries are equal in size, so
    // the order in which the folder lists them can't change the total, and exact comparison works.
    expected = static_cast<float>(static_cast<double>(expected) + 1.0 * (1.0 / 1024) * (1.0 / 1024));
  }
  EXPECT_EQ(Size::checkTmpSize(folder_), expected);
}

TEST_F(ImageDiskCacheSizeTest, TheCacheFormMeasuresTheCachesFolder) {
  auto cache = ui::ImageDiskCache::create(folder_);
  write("x", 2 * 1048576);
  EXPECT_NEAR(Size::checkTmpSize(*cache), 2.0, 1e-6);
}

}  // namespace
