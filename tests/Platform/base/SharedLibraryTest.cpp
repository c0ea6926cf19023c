/*
 * Checks loading a library and looking up its functions, with the C library as the case that works
 * and a missing library as the one that fails.
 */
#include "Platform/base/SharedLibrary.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace base {
namespace {

TEST(SharedLibraryTest, BindsWhatTheLibraryHasAndSaysWhyNotOtherwise) {
  auto libc = SharedLibrary::open("libc.so.6");
  ASSERT_TRUE(libc.loaded()) << libc.error();
  // Taking the type from the declared function keeps the pointer's signature right.
  decltype(&std::strlen) length = nullptr;
  ASSERT_TRUE(libc.bind(length, "strlen"));
  EXPECT_EQ(length("seven!!"), 7u);
  void (*missing)() = nullptr;
  // A failed lookup leaves the pointer null and names the symbol in error().
  EXPECT_FALSE(libc.bind(missing, "velotrix_no_such_function"));
  EXPECT_EQ(missing, nullptr);
  EXPECT_NE(libc.error().find("velotrix_no_such_function"), std::string::npos) << libc.error();

  auto absent = SharedLibrary::open("libvelotrix-absent.so.1");
  EXPECT_FALSE(absent.loaded());
  EXPECT_FALSE(absent.error().empty());
  EXPECT_FALSE(absent.bind(missing, "strlen"));
}

}  // namespace
}  // namespace base
