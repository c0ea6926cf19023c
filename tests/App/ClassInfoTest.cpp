/*
 * Checks the class information of three app screens: each must report the given name and the given
 * base through the shared expectClassInfo helper.
 */
#include "App/FirstViewCtr.hpp"
#include "App/RVTabbarCtr.hpp"
#include "App/UserGuideCtr.hpp"
#include "tests/support/ClassInfoCheck.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  base::test::expectClassInfo<RVTabbarCtr, ui::TabBarController>("RVTabbarCtr");
  base::test::expectClassInfo<FirstViewCtr, BaseController>("FirstViewCtr");
  base::test::expectClassInfo<UserGuideCtr, ui::ViewController>("UserGuideCtr");
}

}  // namespace
