/*
 * Holds the expected class name and base of the community module's controllers, cells and views in
 * one place. Each line passes a class, the base it should have and its name as text to
 * expectClassInfo, which does the checking. The lines share no state and need no order, so one can
 * be added or dropped without touching the others.
 */
#include "Community/AddFriendCell.hpp"
#include "Community/AddFriendViewController.hpp"
#include "Community/ApplyFriendCell.hpp"
#include "Community/ApplyViewController.hpp"
#include "Community/CarMateTalkCommentListCell.hpp"
#include "Community/PersonInfoCtr.hpp"
#include "Community/RVCarmateTalkCell.hpp"
#include "Community/RVCarmateTalkCtr.hpp"
#include "Community/RVCarmateTalkDetailCtr.hpp"
#include "Community/RVEditView.hpp"
#include "Community/RVFriendCell.hpp"
#include "Community/RVFriendListCtr.hpp"
#include "Community/RVMesInfoListCtr.hpp"
#include "Community/RVMessageCtr.hpp"
#include "Community/RVNearMateCell.hpp"
#include "Community/RVNearMateDetailCtr.hpp"
#include "Community/RVNearMateListCtr.hpp"
#include "Community/RVNearMateMixListCtr.hpp"
#include "Community/RVPublishCarMateTalkCtr.hpp"
#include "Community/RVScrollView2.hpp"
#include "tests/support/ClassInfoCheck.hpp"

#include <gtest/gtest.h>

namespace {

// The class and its base are given as types, so a renamed class stops this from compiling, while
// the text in quotes has to be changed by hand. A new class needs its header included above as
// well as a line here.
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
  base::test::expectClassInfo<RVCarmateTalkCtr, BaseController>("RVCarmateTalkCtr");
  base::test::expectClassInfo<RVCarmateTalkCell, ui::TableViewCell>("RVCarmateTalkCell");
  base::test::expectClassInfo<RVCarmateTalkDetailCtr, BaseController>("RVCarmateTalkDetailCtr");
  base::test::expectClassInfo<CarMateTalkCommentListCell, ui::TableViewCell>("CarMateTalkCommentListCell");
  base::test::expectClassInfo<RVScrollView2, ui::ScrollView>("RVScrollView2");
  base::test::expectClassInfo<RVEditView, ui::View>("RVEditView");
  base::test::expectClassInfo<RVPublishCarMateTalkCtr, BaseController>("RVPublishCarMateTalkCtr");
  base::test::expectClassInfo<RVMesInfoListCtr, BaseController>("RVMesInfoListCtr");
  // Like RVNearMateMixListCtr and RVNearMateDetailCtr, this controller is expected to sit on
  // ui::ViewController; the other controllers here are expected to sit on BaseController.
  base::test::expectClassInfo<AddFriendViewController, ui::ViewController>("AddFriendViewController");
  // This cell is expected to have BaseTableViewCell as its base, where the other cells here have
  // ui::TableViewCell.
  base::test::expectClassInfo<AddFriendCell, BaseTableViewCell>("AddFriendCell");
  base::test::expectClassInfo<RVNearMateDetailCtr, ui::ViewController>("RVNearMateDetailCtr");
}

}  // namespace
