/*
 * Checks the class information of the shopping screens and table cells against the C++ types
 * themselves. Each call hands the shared helper a class and its expected base as template
 * arguments and the expected name as text, so a wrong name or base shows up for that class.
 */
#include "Shopping/MineOrderTableViewCell.hpp"
#include "Shopping/RVCartCtr.hpp"
#include "Shopping/RVCommentCtr.hpp"
#include "Shopping/RVConfirmOrder.hpp"
#include "Shopping/RVMineOrderListCtr.hpp"
#include "Shopping/RVMineOrderViewController.hpp"
#include "Shopping/RVNewOrderDetailCell.hpp"
#include "Shopping/RVNewOrderDetailCtr.hpp"
#include "Shopping/RVOrderCommentCtr.hpp"
#include "Shopping/RVOrderListCell.hpp"
#include "Shopping/RVRefundReqCtr.hpp"
#include "Shopping/RVRefundReqDetailCtr.hpp"
#include "Shopping/WQConfirmShopCarTableViewCell.hpp"
#include "Shopping/WQConfirmShopItemTableViewCell.hpp"
#include "Shopping/WQShopCarTableViewCell.hpp"
#include "Shopping/WQShopItemTableViewCell.hpp"
#include "tests/support/ClassInfoCheck.hpp"

#include <gtest/gtest.h>

namespace {

// Controllers are paired with BaseController and cells with ui::TableViewCell. The name is spelled
// out as a string rather than derived from the type, so renaming a class means changing both the
// template argument and the text. The list is written by hand: a new screen or cell is covered
// only once it gets a line here.
TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  base::test::expectClassInfo<RVCartCtr, BaseController>("RVCartCtr");
  base::test::expectClassInfo<RVMineOrderViewController, BaseController>("RVMineOrderViewController");
  base::test::expectClassInfo<RVConfirmOrder, BaseController>("RVConfirmOrder");
  base::test::expectClassInfo<RVNewOrderDetailCtr, BaseController>("RVNewOrderDetailCtr");
  base::test::expectClassInfo<RVRefundReqCtr, BaseController>("RVRefundReqCtr");
  base::test::expectClassInfo<RVRefundReqDetailCtr, BaseController>("RVRefundReqDetailCtr");
  base::test::expectClassInfo<RVOrderCommentCtr, BaseController>("RVOrderCommentCtr");
  base::test::expectClassInfo<RVMineOrderListCtr, BaseController>("RVMineOrderListCtr");
  // From here on the two bases are mixed, so check the second template argument when copying a
  // line.
  base::test::expectClassInfo<RVOrderListCell, ui::TableViewCell>("RVOrderListCell");
  base::test::expectClassInfo<MineOrderTableViewCell, ui::TableViewCell>("MineOrderTableViewCell");
  base::test::expectClassInfo<RVCommentCtr, BaseController>("RVCommentCtr");
  base::test::expectClassInfo<RVNewOrderDetailCell, ui::TableViewCell>("RVNewOrderDetailCell");
  base::test::expectClassInfo<WQShopCarTableViewCell, ui::TableViewCell>("WQShopCarTableViewCell");
  base::test::expectClassInfo<WQShopItemTableViewCell, ui::TableViewCell>("WQShopItemTableViewCell");
  base::test::expectClassInfo<WQConfirmShopCarTableViewCell, ui::TableViewCell>("WQConfirmShopCarTableViewCell");
  base::test::expectClassInfo<WQConfirmShopItemTableViewCell, ui::TableViewCell>("WQConfirmShopItemTableViewCell");
}

}  // namespace
