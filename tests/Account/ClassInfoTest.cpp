/*
 * Checks the runtime class information of the Account screens and of one table cell. Each line
 * hands a shared helper the class and its expected base as type arguments, and the expected name
 * as text. The lines don't depend on each other, so a new class needs just one more line.
 */
#include "Account/EditItemVC.hpp"
#include "Account/LoginCtr.hpp"
#include "Account/MineTableViewCell.hpp"
#include "Account/ModifyPwd.hpp"
#include "Account/RVAboutUsCtr.hpp"
#include "Account/RVAccountAndSafeCtr.hpp"
#include "Account/RVBindingPhoneCtr.hpp"
#include "Account/RVEditInfoCtr.hpp"
#include "Account/RVFeedBackViewController.hpp"
#include "Account/RVMineCtr.hpp"
#include "Account/RVNewProductContentCtr.hpp"
#include "Account/RVReSetPwdCtr.hpp"
#include "Account/RVRegisterCtr.hpp"
#include "Account/RVSellProductTypeCtr.hpp"
#include "Account/RVSettingViewController.hpp"
#include "Account/RVforgetPwd.hpp"
#include "Account/ThirdPartRegisterCtr.hpp"
#include "tests/support/ClassInfoCheck.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  // The name is a literal and is not derived from the type argument, so a renamed class needs both
  // edited. Such names matter at run time: the login test finds the root screen's class with
  // `isKindOfClass("TabBarController")`.
  base::test::expectClassInfo<LoginCtr, BaseController>("LoginCtr");
  base::test::expectClassInfo<RVRegisterCtr, BaseController>("RVRegisterCtr");
  base::test::expectClassInfo<RVforgetPwd, BaseController>("RVforgetPwd");
  base::test::expectClassInfo<RVReSetPwdCtr, BaseController>("RVReSetPwdCtr");
  base::test::expectClassInfo<RVMineCtr, BaseController>("RVMineCtr");
  base::test::expectClassInfo<RVEditInfoCtr, BaseController>("RVEditInfoCtr");
  base::test::expectClassInfo<RVNewProductContentCtr, BaseController>("RVNewProductContentCtr");
  base::test::expectClassInfo<RVSellProductTypeCtr, BaseController>("RVSellProductTypeCtr");
  // The only entry here whose base is not `BaseController`: it is a cell shown inside a table, not
  // a screen.
  base::test::expectClassInfo<MineTableViewCell, ui::TableViewCell>("MineTableViewCell");
  base::test::expectClassInfo<RVSettingViewController, BaseController>("RVSettingViewController");
  base::test::expectClassInfo<RVAboutUsCtr, BaseController>("RVAboutUsCtr");
  base::test::expectClassInfo<RVFeedBackViewController, BaseController>("RVFeedBackViewController");
  base::test::expectClassInfo<RVAccountAndSafeCtr, BaseController>("RVAccountAndSafeCtr");
  base::test::expectClassInfo<RVBindingPhoneCtr, BaseController>("RVBindingPhoneCtr");
  base::test::expectClassInfo<ModifyPwd, BaseController>("ModifyPwd");
  base::test::expectClassInfo<EditItemVC, BaseController>("EditItemVC");
  base::test::expectClassInfo<ThirdPartRegisterCtr, BaseController>("ThirdPartRegisterCtr");
}

}  // namespace
