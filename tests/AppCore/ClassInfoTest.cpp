#include <gtest/gtest.h>

#include "AppCore/AppDelegate.hpp"
#include "AppCore/BaseController.hpp"
#include "AppCore/BaseViewController.hpp"
#include "AppCore/FirstViewCtr.hpp"
#include "AppCore/RVTabbarCtr.hpp"
#include "AppCore/UserGuideCtr.hpp"
#include "tests/support/ClassInfoCheck.hpp"

namespace {

TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  base::test::expectClassInfo<AppDelegate, ui::Responder>("AppDelegate");
  base::test::expectClassInfo<RVTabbarCtr, ui::TabBarController>("RVTabbarCtr");
  base::test::expectClassInfo<FirstViewCtr, BaseController>("FirstViewCtr");
  base::test::expectClassInfo<UserGuideCtr, ui::ViewController>("UserGuideCtr");
  base::test::expectClassInfo<BaseViewController, ui::ViewController>("BaseViewController");
  base::test::expectClassInfo<BaseController, ui::ViewController>("BaseController");
}

}  // namespace
