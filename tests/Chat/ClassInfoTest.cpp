#include "Chat/ChatListCell.hpp"
#include "Chat/RVTalkListCtr.hpp"
#include "tests/support/ClassInfoCheck.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  base::test::expectClassInfo<ChatListCell, ui::TableViewCell>("ChatListCell");
  base::test::expectClassInfo<RVTalkListCtr, BaseController>("RVTalkListCtr");
}

}  // namespace
