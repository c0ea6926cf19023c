#include "Chat/ChatViewController.hpp"
#include "tests/support/ClassInfoCheck.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  base::test::expectClassInfo<ChatViewController, ui::ViewController>("ChatViewController");
}

}  // namespace
