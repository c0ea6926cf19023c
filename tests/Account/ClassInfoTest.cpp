#include <gtest/gtest.h>

#include "Account/MineTableViewCell.hpp"
#include "Account/RVAboutUsCtr.hpp"
#include "Account/RVAccountAndSafeCtr.hpp"
#include "Account/RVFeedBackViewController.hpp"
#include "Account/RVMineCtr.hpp"
#include "Account/RVSettingViewController.hpp"
#include "tests/support/ClassInfoCheck.hpp"

namespace {

TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  base::test::expectClassInfo<RVMineCtr, BaseController>("RVMineCtr");
  base::test::expectClassInfo<MineTableViewCell, ui::TableViewCell>("MineTableViewCell");
  base::test::expectClassInfo<RVSettingViewController, BaseController>("RVSettingViewController");
  base::test::expectClassInfo<RVAboutUsCtr, BaseController>("RVAboutUsCtr");
  base::test::expectClassInfo<RVFeedBackViewController, BaseController>("RVFeedBackViewController");
  base::test::expectClassInfo<RVAccountAndSafeCtr, BaseController>("RVAccountAndSafeCtr");
}

}  // namespace
