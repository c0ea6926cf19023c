/*
 * Shows the first-run pictures in a paged scroll view and leaves for the main screen through a
 * button on the last one. initUI lays out empty image views side by side, and showPagesAround
 * fills them as the scroll offset brings them into view, once for the first page and then on each
 * scroll report. start stores the flag that FirstViewCtr looks for at launch, then asks the app
 * delegate for the main screen.
 */
#include "App/UserGuideCtr.hpp"

#include "AppCore/AppDelegate.hpp"
#include "Platform/base/Object.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/kit/PageDots.hpp"
#include "Platform/ui/Action.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Screen.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

std::shared_ptr<UserGuideCtr> UserGuideCtr::create() {
  return std::shared_ptr<UserGuideCtr>(new UserGuideCtr());
}

UserGuideCtr::UserGuideCtr() = default;

void UserGuideCtr::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  initUI();
}

void UserGuideCtr::initUI() {
  const ui::Rect bounds = view()->bounds();
  const double w = bounds.width();
  const double h = bounds.height();
  auto scrollView = ui::ScrollView::create(bounds);
  scrollView->setBackgroundColor(ui::Color::clear());
  scrollView->setContentSize({kPages * w, h});
  scrollView->setShowsHorizontalScrollIndicator(false);
  scrollView->setShowsVerticalScrollIndicator(false);
  scrollView->setPagingEnabled(true);
  scrollView->setBounces(false);
  scrollView->setDelegate(base::weakSelf(this));
  view()->addSubview(scrollView);

  std::shared_ptr<ui::ImageView> last;
  for (int i = 0; i < kPages; ++i) {
    // With a width of 320 the pages start at 0, 320, 640, 960 and 1280.
    auto page = ui::ImageView::create(ui::Rect(i * w, 0, w, h));
    page->setClipsToBounds(true);
    scrollView->addSubview(page);
    pages_.push_back(page);
    last = page;
  }
  // Image views ignore touches by default, and the start button inside this one would then get
  // none.
  last->setUserInteractionEnabled(true);
  showPagesAround(0);

  // The start button is invisible: the last guide image draws it.
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  const ui::Size mode = ui::Screen::mainScreen()->currentModeSize();
  // On a 568-point-high screen in 640 × 1136 mode the button's top is at 496; a 480-point screen
  // gives 420.
  const double y = (mode.width == 640 && mode.height == 1136) ? screen.height() - 72 : screen.height() - 60;
  auto startBt = ui::Button::buttonWithType(ui::ButtonType::custom);
  startBt->setFrame(ui::Rect((w - 150) / 2, y, 150, 35));
  startBt->setAccessibilityIdentifier("start");
  auto self = base::weakSelf(this).lock();
  startBt->addTarget(ui::makeTargetAction(self, "start", &UserGuideCtr::start), ui::ControlEvent::kTouchUpInside);
  last->addSubview(startBt);

  smPage_ = ui::PageDots::create(ui::Rect(bounds.midX() - 80, h - 30, 160, 30));
  smPage_->setBackgroundColor(ui::Color::gray());
  smPage_->setNumberOfPages(3);
  smPage_->setCurrentPage(0);
  smPage_->setHidden(true);
  view()->addSubview(smPage_);
}

void UserGuideCtr::start() {
  auto& defaults = base::UserDefaults::standard();
  // FirstViewCtr tests only whether the key exists, so the stored value does not matter.
  defaults.setObject("isFirst", "isFirst");
  (void)defaults.synchronize();
  if (auto appDelegate = AppDelegate::delegate()) { appDelegate->showMainCtr(); }
}

void UserGuideCtr::showPagesAround(double offsetX) {
  const double w = view()->bounds().width();
  if (w <= 0) { return; }
  // The pages in view, even partly: a drag decodes the next page as soon as it shows an
  // edge of it, before that frame is drawn, and the launch decodes only the first.
  const auto first = static_cast<long>(std::floor(offsetX / w));
  // The right edge is exclusive. With w = 320, offset 0 gives pages 0 to 0, offset 10 gives 0 to
  // 1, and offset 320 gives 1 to 1.
  const auto last = static_cast<long>(std::ceil((offsetX + w) / w)) - 1;
  for (long i = std::max(0L, first); i <= last && i < static_cast<long>(pages_.size()); ++i) {
    auto& page = pages_[static_cast<size_t>(i)];
    // File names count from 1, so index 0 loads guide1.jpg. A page that already has its picture is
    // skipped, which keeps the repeated scroll reports cheap.
    if (!page->image()) { page->setImage(ui::Image::named(fmt::format("guide{}.jpg", i + 1))); }
  }
}

void UserGuideCtr::scrollViewDidScroll(ui::ScrollView& scrollView) {
  showPagesAround(scrollView.contentOffset().x);
  const ui::Point offset = scrollView.contentOffset();
  const double limit = kPages * ui::Screen::mainScreen()->bounds().width();
  if (offset.x <= 0) {
    scrollView.setContentOffset({0, 0});
  } else if (offset.x > limit) {
    scrollView.setContentOffset({limit, 0});
  } else if (offset.y != 0) {
    // Removes vertical movement but keeps the horizontal position, so a page turn under way is not
    // lost.
    scrollView.setContentOffset({offset.x, 0});
  }
}

void UserGuideCtr::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
  // Paging comes to rest on whole pages, so the cast gives the index: 640 / 320 is page 2.
  smPage_->setCurrentPage(static_cast<long>(scrollView.contentOffset().x / view()->bounds().width()));
}

void UserGuideCtr::scrollViewDidEndDragging(ui::ScrollView&, bool) {}
