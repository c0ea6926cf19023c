#include "Chat/PullToLoadMoreChatHisView.hpp"
#include "tests/support/ClassInfoCheck.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  base::test::expectClassInfo<PullToLoadMoreChatHisView, PullViewBase>("PullToLoadMoreChatHisView");
}

}  // namespace
