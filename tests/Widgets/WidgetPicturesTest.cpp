/*
 * Puts widgets on a test screen, drives them into a state worth looking at, and saves the whole
 * window as a PNG. The tests share one path: views go into screen_->view(), mock time moves on
 * where a widget slides in, and write() comes last. No picture is compared with a stored one, so a
 * test passes as long as its files can be written.
 */
#include "Platform/base/Dates.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/Renderer.hpp"
#include "Widgets/CalendarView.hpp"
#include "Widgets/PhotoZoomScrollView.hpp"
#include "Widgets/SelectPicker.hpp"
#include "Widgets/UIButton+UIButtonImageWithLable.hpp"
#include "Widgets/WQBadgeView.hpp"
#include "Widgets/WQTabView.hpp"
#include "tests/Widgets/WidgetsFixture.hpp"
#include "tests/support/Pictures.hpp"
#include "tests/support/ReferencePicture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace widgets::test {
namespace {

// Each widget drawn once for a person to look at; the files land in the build dir.
class WidgetPicturesTest : public WidgetsTest {
 protected:
  WidgetPicturesTest() : screen_(TestScreen::create()), delegate_(launchWith(screen_)) {}

  // ASSERT_TRUE returns from this helper alone, not from the test that called it. That is enough
  // while the call stays the last statement of a test.
  void write(const std::string& name) {
    env_.runUntilIdle();
    auto path = ui::test::picturePath(name);
    ASSERT_TRUE(ui::test::writePicture(*delegate_->window(), path));
    std::cout << "picture: " << path.string() << "\n";
  }

  // Must stay declared before delegate_: members are initialised in declaration order, and
  // launchWith(screen_) needs the screen to exist.
  std::shared_ptr<TestScreen> screen_;
  std::shared_ptr<AppDelegate> delegate_;
};

TEST_F(WidgetPicturesTest, Calendar) {
  base::DateComponents day{2015, 2, 10, 9, 0, 0};
  auto calendar = CalendarView::create(ui::Rect(0, 40, 320, 300));
  calendar->setCalendarDate(base::Calendar().dateFromComponents(day));
  screen_->view()->addSubview(calendar);
  env_.runUntilIdle();
  calendar->tappedDate(std::dynamic_pointer_cast<ui::Button>(calendar->viewWithTag(14)));
  write("widgets_calendar.png");
}

TEST_F(WidgetPicturesTest, CityPickerOverTheScreen) {
  auto picker = SelectPicker::createWithSelectType(SelectPicker::kCity);
  picker->showInView(screen_->view());
  // Mock time moves by the full slide, so the picker has arrived before its wheels are spun and
  // the picture is taken.
  env_.fastForwardBy(SelectPicker::kSlideSeconds);
  picker->pickerView()->spinToRow(18, 0);
  picker->pickerView()->spinToRow(2, 1);
  write("widgets_city_picker.png");
}

TEST_F(WidgetPicturesTest, DropDownListBadgesAndButtons) {
  auto bar = ui::View::create(ui::Rect(0, 20, 320, 90));
  bar->setBackgroundColor(ui::Color::white());
  screen_->view()->addSubview(bar);
  // Badges start at x = 20 and step by 50, giving 20, 70, 120, 170 and 220. The dot below is
  // placed by hand at 270, the next step, so adding a text here means moving it.
  double x = 20;
  // One to four digits show how a badge copes with growing text in the same 20 by 18 frame; "0"
  // shows what it does with a zero count.
  for (const char* text : {"7", "42", "123", "1234", "0"}) {
    auto badge = WQBadgeView::create(ui::Rect(x, 10, 20, 18));
    badge->setNum(text);
    bar->addSubview(badge);
    x += 50;
  }
  auto dot = WQBadgeView::create(ui::Rect(270, 14, 10, 10));
  dot->showPoint();
  bar->addSubview(dot);
  auto icon = ui::Image::withColor(ui::Color::fromRGB(0x25, 0xAC, 0xDF), {30, 30});
  auto up = ui::Button::create(ui::Rect(20, 36, 90, 54));
  UIButtonImageWithLable::setImageUp(*up, icon, "附近车友");
  bar->addSubview(up);
  auto beside = ui::Button::create(ui::Rect(140, 44, 140, 36));
  UIButtonImageWithLable::setImage(*beside, icon, "联系商家");
  bar->addSubview(beside);

  // The bar ends at 20 + 90 = 110, so a list starting at 120 leaves the badges and buttons
  // uncovered in the same picture.
  auto list = WQTabView::create(ui::Rect(0, 120, 320, 448), {"拍照", "从相册选择", "取消"},
                                [](const std::string&, const std::shared_ptr<WQTabView>&) {});
  screen_->view()->addSubview(list);
  env_.fastForwardBy(WQTabView::kSlideSeconds);
  write("widgets_tab_badge_buttons.png");
}

TEST_F(WidgetPicturesTest, PhotoZoomViewAndFailure) {
  auto file = home_.dir() / "photo.png";
  ui::ImageContext context({200, 150}, true, 1);
  context.fillRect(ui::Rect(0, 0, 200, 150), ui::Color::fromRGB(0x3A, 0x7B, 0xC8));
  context.fillRect(ui::Rect(0, 100, 200, 50), ui::Color::fromRGB(0x4C, 0xA0, 0x3C));
  // A radius of 20 on a 40 by 40 square rounds it into a full circle.
  context.fillRoundedRect(ui::Rect(140, 20, 40, 40), 20, ui::Color::yellow());
  // The file has to exist before the photo view is created, because that view is given its path.
  ASSERT_TRUE(context.image()->writePngFile(file));
  auto photo = PhotoZoomScrollView::createWithImgUrl(ui::Rect(0, 0, 320, 400), file.string());
  screen_->view()->addSubview(photo);
  // Starts at y = 400, where the first view ends, so both outcomes fit in one picture without
  // overlapping.
  auto failed = PhotoZoomScrollView::createWithImgUrl(ui::Rect(0, 400, 320, 168), "http://example.com/a.png");
  screen_->view()->addSubview(failed);
  write("widgets_photo_zoom.png");
}

}  // namespace
}  // namespace widgets::test
