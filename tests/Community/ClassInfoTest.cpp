#include "Community/ApplyFriendCell.hpp"
#include "Community/ApplyViewController.hpp"
#include "Community/PersonInfoCtr.hpp"
#include "Community/RVFriendCell.hpp"
#include "Community/RVFriendListCtr.hpp"
#include "Community/RVMessageCtr.hpp"
#include "Community/RVNearMateCell.hpp"
#include "Community/RVNearMateListCtr.hpp"
#include "Community/RVNearMateMixListCtr.hpp"
#include "tests/support/ClassInfoCheck.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  base::test::expectClassInfo<RVNearMateMixListCtr, ui::ViewController>("RVNearMateMixListCtr");
  base::test::expectClassInfo<RVNearMateListCtr, BaseController>("RVNearMateListCtr");
  base::test::expectClassInfo<RVNearMateCell, ui::TableViewCell>("RVNearMateCell");
  base::test::expectClassInfo<PersonInfoCtr, BaseController>("PersonInfoCtr");
  base::test::expectClassInfo<RVMessageCtr, BaseController>("RVMessageCtr");
  base::test::expectClassInfo<RVFriendListCtr, BaseController>("RVFriendListCtr");
  base::test::expectClassInfo<RVFriendCell, ui::TableViewCell>("RVFriendCell");
  base::test::expectClassInfo<ApplyViewController, BaseController>("ApplyViewController");
  base::test::expectClassInfo<ApplyFriendCell, ui::TableViewCell>("ApplyFriendCell");
}

}  // namespace
