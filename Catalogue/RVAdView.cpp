/*
 * Covers the screen with a dark, paged strip of advertisement pictures, with page dots and a close
 * button on top. create() builds all subviews from the list; each picture's tag is its index in
 * adArr_, and clickImg uses it to find the record again. The view goes away by the close button,
 * by a tap on a linked picture or by a swipe past the last one, all of which lead through end().
 */
#include "Catalogue/RVAdView.hpp"

#include "Catalogue/AdRecord.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Action.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UIUtils.hpp"
#include "Widgets/WQWebBrowser.hpp"

#include <cmath>

std::shared_ptr<RVAdView> RVAdView::create(const base::Value& adArr) {
  auto view = std::shared_ptr<RVAdView>(new RVAdView(adArr));
  // Kept out of the constructor because build() calls shared_from_this(), which needs a shared_ptr
  // that already owns the view.
  view->build();
  return view;
}

RVAdView::RVAdView(const base::Value& adArr)
    : ui::View(ui::Screen::mainScreen()->bounds()), adArr_(adArr.isArray() ? adArr : base::Value::array()) {}

RVAdView::~RVAdView() = default;

bool RVAdView::hasLink(const base::Value& record) {
  const base::Value link = AdRecord::from(record).link;
  // Nil and the empty text count as no link; a value of another type counts as one.
  return !link.isNil() && !(link.isText() && link.text().empty());
}

void RVAdView::build() {
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  const double w = screen.width();
  const double h = screen.height();
  const long n = static_cast<long>(adArr_.size());
  auto self = std::static_pointer_cast<RVAdView>(shared_from_this());

  mainScrollView_ = ui::ScrollView::create(ui::Rect(0, 0, w, h));
  mainScrollView_->setBackgroundColor(ui::Color::black().withAlpha(0.8));
  mainScrollView_->setPagingEnabled(true);
  mainScrollView_->setShowsHorizontalScrollIndicator(false);
  // One screen width per picture: three pictures on a screen 375 wide make 1125.
  mainScrollView_->setContentSize({w * static_cast<double>(n), h});
  mainScrollView_->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(self));
  addSubview(mainScrollView_);

  pageControl_ = ui::PageDots::create(ui::Rect(0, h - 40, w, 30));
  pageControl_->setNumberOfPages(n);
  pageControl_->setCurrentPage(0);
  // With no pictures the dots are hidden, but the dark backdrop and the close button are still
  // there.
  pageControl_->setHidden(n == 0);
  pageControl_->setCurrentPageIndicatorTintColor(WQFramework::themeColor().value_or(ui::Color::white()));
  pageControl_->setPageIndicatorTintColor(ui::Color::white());
  addSubview(pageControl_);

  for (long i = 0; i < n; ++i) {
    const base::Value record = adArr_.at(static_cast<size_t>(i));
    auto image = ui::ImageView::create(
        ui::Rect(static_cast<double>(i) * w + kImageInset, kImageTop, w - 2 * kImageInset, kImageHeight));
    image->setTag(static_cast<int>(i));
    const base::Value url = AdRecord::from(record).imageUrl;
    ui::ImageLoader::loadImage(image, url.isNil() ? std::string() : url.description());
    // A picture without a link gets no recognizer, which is why clickImg does not test the link
    // again.
    if (hasLink(record)) {
      image->setUserInteractionEnabled(true);
      image->addGestureRecognizer(ui::TapGestureRecognizer::create(self, "clickImg:", &RVAdView::clickImg));
    }
    mainScrollView_->addSubview(image);
  }

  closedBt_ = ui::Button::create(ui::Rect(w - 50, 25, 50, 50));
  closedBt_->setAlpha(1);
  // The picture is drawn 60 points square: fitted into the button it stays on the screen
  // and below the status bar.
  if (auto close = ui::Image::named("want_close")) {
    closedBt_->setImage(close->scaledTo(closedBt_->bounds().size, close->scale()));
  }
  closedBt_->setAccessibilityIdentifier("adCloseButton");
  closedBt_->addTarget(ui::makeTargetAction(self, "clickClosed", &RVAdView::clickClosed),
                       ui::ControlEvent::kTouchUpInside);
  // Added last so that it lies above the scroll view, which fills the whole screen and would
  // otherwise cover it.
  addSubview(closedBt_);
}

// The delegate is cleared first so that scrolling still under way no longer calls back into a
// closed view. Removal may drop the last reference to this view, so callers either do nothing
// afterwards or, like clickImg, hold a reference of their own.
void RVAdView::end() {
  mainScrollView_->setDelegate({});
  removeFromSuperview();
}

void RVAdView::scrollViewDidScroll(ui::ScrollView& scrollView) {
  const double width = scrollView.frame().width();
  if (width <= 0) { return; }
  // Adding half a width makes the dot change at the middle of a page: at width 375, offset 187
  // still gives page 0 and offset 188 gives page 1. The check above keeps a zero width out of the
  // division.
  pageControl_->setCurrentPage(static_cast<long>(std::floor((scrollView.contentOffset().x + width / 2) / width)));
}

void RVAdView::scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) {
  const double w = ui::Screen::mainScreen()->bounds().width();
  const double n = static_cast<double>(adArr_.size());
  // Closes once the strip is dragged more than an eighth of a screen past the last picture: with
  // three pictures at width 375 the limit is 750 + 46.875 = 796.875. With none it is -328.125, so
  // even offset 0 closes the view.
  if (scrollView.contentOffset().x > w * (n - 1) + w / 8) { end(); }
}

void RVAdView::clickImg(const std::shared_ptr<ui::TapGestureRecognizer>& sender) {
  auto image = sender ? sender->view() : nullptr;
  // The tag is checked against both ends before it is used as an index, because a negative one
  // cast to size_t would become a huge number.
  if (!image || image->tag() < 0 || static_cast<size_t>(image->tag()) >= adArr_.size()) { return; }
  const base::Value record = adArr_.at(static_cast<size_t>(image->tag()));
  // Holds the view through end(), since its superview may own the last other reference.
  auto keep = std::static_pointer_cast<RVAdView>(shared_from_this());
  auto browser = WQWebBrowser::create(base::Value::dictionary({{"weburl", AdRecord::from(record).link}}));
  end();
  browser->setHidesBottomBarWhenPushed(true);
  // Without a current navigation controller the advertisement is closed all the same and no page
  // opens.
  if (auto nav = UIUtils::currentNavCtr()) { nav->pushViewController(browser, /*animated=*/true); }
}

void RVAdView::clickClosed() {
  end();
}
