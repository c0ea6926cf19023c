/*
 * Exercises the file helpers on real folders below a temporary home directory. Each test gets its
 * own home from the fixture, and the standard folders are derived from it. Failures are read from
 * returned results, so no test expects an exception.
 */
#include "Platform/base/Files.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "tests/Platform/base/TempHome.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using base::Files;

class FilesTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
  base::test::TempHome home_;
};

TEST_F(FilesTest, HomeComesFromSetHomeThenEnvironmentThenUserHome) {
  EXPECT_EQ(Files::home(), home_.dir());
  EXPECT_EQ(Files::caches(), home_.dir() / "Library" / "Caches");
  EXPECT_EQ(Files::preferences(), home_.dir() / "Library" / "Preferences");
  EXPECT_EQ(Files::documents(), home_.dir() / "Documents");

  // An empty path removes the explicit home, which would otherwise win over both variables.
  Files::setHome({});
  {
    base::test::ScopedEnv env("VELOTRIX_HOME", "/from/env");
    EXPECT_EQ(Files::home(), "/from/env");
  }
  {
    base::test::ScopedEnv noEnv("VELOTRIX_HOME", std::nullopt);
    base::test::ScopedEnv userHome("HOME", "/users/me");
    // Only the fallback to the user's home appends a folder name; VELOTRIX_HOME is taken as it
    // stands.
    EXPECT_EQ(Files::home(), "/users/me/.velotrix");
  }
  // Puts the fixture's home back, so that whatever still runs in this test works in the temporary
  // folder.
  Files::setHome(home_.dir());
}

// What the settings screen's cache size needs: every entry below a folder with its size.
TEST_F(FilesTest, EnumeratesRecursivelyWithSizes) {
  auto dir = Files::caches() / "images";
  ASSERT_TRUE(Files::createDirectories(dir / "ab" / "cd").ok());
  ASSERT_TRUE(Files::writeAtomically(dir / "one", std::string(1000, 'x')).ok());
  ASSERT_TRUE(Files::writeAtomically(dir / "ab" / "cd" / "two", std::string(24, 'y')).ok());

  std::vector<std::string> seen;
  for (const auto& entry : Files::enumerate(dir)) {
    seen.push_back(entry.relativePath.string() + (entry.isDirectory ? "/" : "") + "=" + std::to_string(entry.size));
  }
  // Entries come sorted, with a folder before its contents, and folders count as size 0. The total
  // is therefore just the two files: 1000 + 24 = 1024.
  EXPECT_EQ(seen, (std::vector<std::string>{"ab/=0", "ab/cd/=0", "ab/cd/two=24", "one=1000"}));
  EXPECT_EQ(Files::directorySize(dir), 1024u);
  EXPECT_EQ(Files::fileSize(dir / "one").valueOr(0), 1000u);
  EXPECT_FALSE(Files::fileSize(dir / "absent").ok());
  EXPECT_TRUE(Files::enumerate(dir / "absent").empty());

  EXPECT_TRUE(Files::remove(dir).ok());
  EXPECT_FALSE(Files::exists(dir));
  EXPECT_TRUE(Files::remove(dir).ok());  // already gone
  // Removal takes the named folder and leaves its parent.
  EXPECT_TRUE(Files::isDirectory(Files::caches()));
}

TEST_F(FilesTest, FailuresAreResultsNotExceptions) {
  auto file = home_.dir() / "plain";
  ASSERT_TRUE(Files::writeAtomically(file, "x").ok());
  // A plain file stands where a parent folder is needed, so neither a folder nor a file can be
  // made below it.
  EXPECT_FALSE(Files::createDirectories(file / "below").ok());
  EXPECT_FALSE(Files::writeAtomically(file / "below" / "f", "y").ok());
  EXPECT_FALSE(Files::readFile(home_.dir() / "absent").ok());
  // The path exists but cannot be read as a file, which must fail and not give empty text.
  EXPECT_FALSE(Files::readFile(home_.dir()).ok());  // a directory
  EXPECT_EQ(Files::readFile(file).valueOr(""), "x");
}

}  // namespace
