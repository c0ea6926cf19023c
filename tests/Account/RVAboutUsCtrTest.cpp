/*
 * Pushes the about screen and checks that its one picture fills the 320-point width and is taller
 * than the visible area, so that the scroll view has something to scroll.
 */
#include "Account/RVAboutUsCtr.hpp"

#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "tests/Account/MineTabFixture.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace account::test {
namespace {

class RVAboutUsCtrTest : public MineTabTest {};

TEST_F(RVAboutUsCtrTest, OneTallPictureAtTheScreensWidthScrolls) {
  auto about = RVAboutUsCtr::create();
  push(about);
  EXPECT_EQ(about->navigationItem()->title(), "关于路骁会");
  auto scroll = about->scrollView();
  EXPECT_EQ(scroll->frame(), ui::Rect(0, 0, 320, 504));
  EXPECT_EQ(scroll->contentSize(), ui::Size(320, 1011));
  auto picture = ui().findAllOf<ui::ImageView>();
  bool found = false;
  // The search covers the whole window, so the picture is recognised by its exact frame, and the
  // flag catches the case where no view has it.
  for (const auto& view : picture) {
    if (view->frame() == ui::Rect(0, 0, 320, 1011)) {
      found = true;
      ASSERT_TRUE(view->image());
      EXPECT_EQ(view->image()->pixelHeight(), ui::Image::named("aboutUs.jpg")->pixelHeight());
    }
  }
  EXPECT_TRUE(found);
  shot("about-top");
  // 507 is the furthest offset: 1011 of content less the 504 that show.
  scroll->setContentOffset({0, 1011 - 504});
  env_.runUntilIdle();
  shot("about-bottom");
}

}  // namespace
}  // namespace account::test
