#include "Community/ApplyFriendCell.hpp"
#include "Community/ApplyViewController.hpp"
#include "Community/PersonInfoCtr.hpp"
#include "Community/RVFriendCell.hpp"
#include "Community/RVFriendListCtr.hpp"
#include "Community/RVMessageCtr.hpp"
#include "Community/AddFriendCell.hpp"
#include "Community/AddFriendViewController.hpp"
#include "Community/PersonInfoCtr.hpp"
#include "Community/RVMesInfoListCtr.hpp"
#include "Community/RVNearMateDetailCtr.hpp"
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
  base::test::expectClassInfo<RVMesInfoListCtr, BaseController>("RVMesInfoListCtr");
  base::test::expectClassInfo<AddFriendViewController, ui::ViewController>("AddFriendViewController");
  base::test::expectClassInfo<AddFriendCell, BaseTableViewCell>("AddFriendCell");
  base::test::expectClassInfo<RVNearMateDetailCtr, ui::ViewController>("RVNearMateDetailCtr");
}

}  // namespace
