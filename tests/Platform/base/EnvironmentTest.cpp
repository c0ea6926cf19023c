/*
 * Checks the default locale and time zone and compares hardware addresses with what Linux lists
 * under /sys/class/net.
 */
#include "Platform/base/Environment.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

namespace base {
namespace {

TEST(EnvironmentTest, StartsAsTheChineseIPhoneAndCanBePinned) {
  // The settings are static, so an earlier test could have left others behind.
  Environment::resetForTesting();
  EXPECT_EQ(Environment::locale(), "zh_CN");
  EXPECT_EQ(Environment::timeZone(), "Asia/Shanghai");
  Environment::setLocale("en_US");
  Environment::setTimeZone("GMT");
  EXPECT_EQ(Environment::locale(), "en_US");
  EXPECT_EQ(Environment::timeZone(), "GMT");
  Environment::resetForTesting();
  EXPECT_EQ(Environment::locale(), "zh_CN");
}

TEST(EnvironmentTest, ReadsHardwareAddressesOfInterfaces) {
  namespace fs = std::filesystem;
  int checked = 0;
  std::error_code error;
  // With the error code a missing folder yields no entries instead of an exception, and the count
  // check below then fails.
  for (const auto& entry : fs::directory_iterator("/sys/class/net", error)) {
    std::ifstream file(entry.path() / "address");
    std::string address;
    // Six two-digit groups and five colons make 17 characters; interfaces with other or unreadable
    // addresses are passed over.
    if (!std::getline(file, address) || address.size() != 17) { continue; }  // only Ethernet-style addresses
    // The kernel writes lower-case digits, while the function under test is expected to return
    // upper case.
    for (char& ch : address) { ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch))); }
    auto read = hardwareAddress(entry.path().filename().string());
    ASSERT_TRUE(read.ok()) << entry.path();
    EXPECT_EQ(read.value(), address);
    ++checked;
  }
  EXPECT_GT(checked, 0);  // at least the loopback interface
  auto missing = hardwareAddress("velotrix-none0");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().text.find("velotrix-none0"), std::string::npos);
}

}  // namespace
}  // namespace base
