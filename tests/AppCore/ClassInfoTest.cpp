/*
 * Checks that the class info of AppDelegate reports its own name and the base ui::Responder, and
 * that of both controllers their names and ui::ViewController.
 */
#include "AppCore/AppDelegate.hpp"
#include "AppCore/BaseController.hpp"
#include "AppCore/BaseViewController.hpp"
#include "tests/support/ClassInfoCheck.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  base::test::expectClassInfo<AppDelegate, ui::Responder>("AppDelegate");
  base::test::expectClassInfo<BaseViewController, ui::ViewController>("BaseViewController");
  base::test::expectClassInfo<BaseController, ui::ViewController>("BaseController");
}

}  // namespace
