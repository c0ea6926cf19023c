/*
 * Shows a data source's photos as pages of a sideways scroll view, under bars that hide after a
 * while. reloadData copies the photos from the source, layoutPages builds a page for each, and
 * current_ is the index that the title, the arrows and saving share. The arrows move the scroll
 * offset, and scrollViewDidScroll turns that offset back into current_. Bar visibility goes
 * through setControlsHidden, which also restarts or stops the hide timer. The views are made in
 * viewDidLoad, so reloading, index changes and control updates check for them first.
 */
#include "Platform/kit/PhotoBrowser.hpp"

#include "Platform/kit/ChoiceSheet.hpp"
#include "Platform/kit/ZoomingPhotoPage.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImagePicker.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/NavigationItem.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace ui {

// Hears the action sheet: its first option saves.
class PhotoBrowser::ActionSheetDelegate : public ChoiceSheetDelegate {
 public:
  explicit ActionSheetDelegate(std::weak_ptr<PhotoBrowser> browser) : browser_(std::move(browser)) {}
  void clickedButtonAtIndex(ChoiceSheet& sheet, long index) override {
    if (index == sheet.cancelButtonIndex()) { return; }
    if (auto browser = browser_.lock()) { browser->saveCurrentPhoto(); }
  }

 private:
  // Weak, because the browser owns this object through sheetDelegate_ and a strong pointer back
  // would keep both alive.
  std::weak_ptr<PhotoBrowser> browser_;
};

std::shared_ptr<PhotoBrowser> PhotoBrowser::create(std::weak_ptr<PhotoBrowserDataSource> dataSource) {
  return std::shared_ptr<PhotoBrowser>(new PhotoBrowser(std::move(dataSource)));
}

PhotoBrowser::PhotoBrowser(std::weak_ptr<PhotoBrowserDataSource> dataSource) : dataSource_(std::move(dataSource)) {}

void PhotoBrowser::viewDidLoad() {
  auto self = std::static_pointer_cast<PhotoBrowser>(shared_from_this());
  auto root = view();
  root->setBackgroundColor(Color::black());
  paging_ = ScrollView::create(root->bounds());
  paging_->setPagingEnabled(true);
  paging_->setBackgroundColor(Color::black());
  paging_->setShowsHorizontalScrollIndicator(false);
  paging_->setAutoresizingMask(Autoresizing::kFlexibleWidth | Autoresizing::kFlexibleHeight);
  paging_->setDelegate(std::static_pointer_cast<ScrollViewDelegate>(self));
  root->addSubview(paging_);

  const Rect b = root->bounds();
  toolbar_ = View::create(Rect(0, b.height() - kToolbarHeight, b.width(), kToolbarHeight));
  toolbar_->setBackgroundColor(Color::fromWhite(0.1, 0.65));
  toolbar_->setAutoresizingMask(Autoresizing::kFlexibleWidth | Autoresizing::kFlexibleTopMargin);
  // Makes a button 64 wide and adds it to the toolbar. On a 320 wide view the previous button
  // spans 86 to 150, the next one 170 to 234 and the action button 256 to 320.
  auto makeButton = [&](const char* title, const char* action, void (PhotoBrowser::*method)(), double x) {
    auto button = Button::create(Rect(x, 0, 64, kToolbarHeight));
    button->setTitle(title);
    button->setTitleColor(Color::white());
    button->setTitleColor(Color::gray(), ControlState::kDisabled);
    button->titleLabel()->setFont(Font::system(15));
    button->addTarget(self, action, method, ControlEvent::kTouchUpInside);
    toolbar_->addSubview(button);
    return button;
  };
  previous_ = makeButton("上一张", "showPreviousPhoto", &PhotoBrowser::showPreviousPhoto, b.width() / 2 - 74);
  next_ = makeButton("下一张", "showNextPhoto", &PhotoBrowser::showNextPhoto, b.width() / 2 + 10);
  action_ = makeButton("更多", "actionButtonPressed", &PhotoBrowser::actionButtonPressed, b.width() - 64);
  // Keeps the button at the right edge when the toolbar's width changes.
  action_->setAutoresizingMask(Autoresizing::kFlexibleLeftMargin);
  root->addSubview(toolbar_);

  navigationItem()->setRightBarButtonItem(BarButtonItem::createWithSystemItem(
      BarButtonSystemItem::done, makeTargetAction(self, "done", &PhotoBrowser::done)));
  // Comes last, since laying out the pages also updates the toolbar buttons made above.
  reloadData();
}

void PhotoBrowser::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  setControlsHidden(false);
}

void PhotoBrowser::setCurrentPhotoIndex(long index) {
  // The upper bound waits for layoutPages, as the photos may not have been read yet.
  current_ = std::max(0L, index);
  if (paging_) { layoutPages(); }
}

void PhotoBrowser::reloadData() {
  photos_.clear();
  if (auto source = dataSource_.lock()) {
    long count = std::max(0L, source->numberOfPhotosInPhotoBrowser(*this));
    for (long i = 0; i < count; ++i) {
      auto photo = source->photoAtIndex(*this, i);
      // A missing photo still gets an empty entry, so page numbers keep matching the source's
      // indexes.
      photos_.push_back(photo ? *photo : BrowserPhoto{});
    }
  }
  if (paging_) { layoutPages(); }
}

void PhotoBrowser::layoutPages() {
  const Rect area = paging_->bounds();
  const double w = area.width();
  // Taken before the scroll view is changed, since a reported scroll would overwrite current_
  // through scrollViewDidScroll.
  const long target = photos_.empty() ? 0 : std::clamp(current_, 0L, static_cast<long>(photos_.size()) - 1);
  for (auto& page : pages_) { page->removeFromSuperview(); }
  pages_.clear();
  auto weak = base::weakSelf(this);
  for (size_t i = 0; i < photos_.size(); ++i) {
    auto page = ZoomingPhotoPage::create(Rect(w * static_cast<double>(i), 0, w, area.height()));
    page->setZoomsToFill(zoomPhotosToFill_);
    // A picture at hand wins over an address; an entry with neither gets a page with a null image.
    if (photos_[i].image || photos_[i].url.empty()) {
      page->setImage(photos_[i].image);
    } else {
      page->loadImage(photos_[i].url, nullptr);
    }
    // The browser owns its pages, so a strong capture here would form a cycle and neither would be
    // freed.
    page->setTapHandler([weak] {
      if (auto self = weak.lock()) { self->toggleControls(); }
    });
    paging_->addSubview(page);
    pages_.push_back(page);
  }
  paging_->setContentSize({w * static_cast<double>(photos_.size()), area.height()});
  current_ = target;
  // Page i starts at i page widths: photo 2 on a 320 wide view sits at offset 640.
  paging_->setContentOffset({w * static_cast<double>(target), 0});
  updateControls();
}

void PhotoBrowser::showPhotoAtIndex(long index, bool animated) {
  if (photos_.empty() || !paging_) { return; }
  // Next on the last of 5 photos asks for index 5 and gets 4, so the browser stays where it is.
  index = std::clamp(index, 0L, static_cast<long>(photos_.size()) - 1);
  paging_->setContentOffset({paging_->bounds().width() * static_cast<double>(index), 0}, animated);
  // Using an arrow starts the hide countdown afresh.
  scheduleHide();
}

void PhotoBrowser::showNextPhotoAnimated(bool animated) {
  showPhotoAtIndex(current_ + 1, animated);
}

void PhotoBrowser::showPreviousPhotoAnimated(bool animated) {
  showPhotoAtIndex(current_ - 1, animated);
}

void PhotoBrowser::showNextPhoto() {
  showNextPhotoAnimated(/*animated=*/true);
}

void PhotoBrowser::showPreviousPhoto() {
  showPreviousPhotoAnimated(/*animated=*/true);
}

void PhotoBrowser::updateControls() {
  // The index counts from 0 and the title from 1: index 0 of 3 reads "1 / 3". A single photo gets
  // an empty title.
  setTitle(photos_.size() > 1 ? fmt::format("{} / {}", current_ + 1, photos_.size()) : std::string());
  if (!toolbar_) { return; }
  previous_->setHidden(!displayNavArrows_);
  next_->setHidden(!displayNavArrows_);
  previous_->setEnabled(current_ > 0);
  next_->setEnabled(current_ + 1 < static_cast<long>(photos_.size()));
  action_->setHidden(!displayActionButton_);
}

void PhotoBrowser::setControlsHidden(bool hidden) {
  // Overrides every request to hide, taps included.
  if (alwaysShowControls_) { hidden = false; }
  controlsHidden_ = hidden;
  if (toolbar_) { toolbar_->setHidden(hidden); }
  if (auto navigation = navigationController()) { navigation->setNavigationBarHidden(hidden, /*animated=*/true); }
  // Called for both cases: after showing it starts the countdown, after hiding it just cancels the
  // pending one.
  scheduleHide();
}

void PhotoBrowser::toggleControls() {
  setControlsHidden(!controlsHidden_);
}

void PhotoBrowser::scheduleHide() {
  hideControls_.cancel();  // at most one pending hide
  if (alwaysShowControls_ || controlsHidden_) { return; }
  // The weak pointer lets the browser go away during the wait; the block then does nothing.
  hideControls_ = base::RunLoop::main().postDelayed(kControlsHideSeconds, [weak = base::weakSelf(this)] {
    if (auto self = weak.lock()) { self->setControlsHidden(true); }
  });
}

void PhotoBrowser::actionButtonPressed() {
  if (photos_.empty()) { return; }
  // Stops the countdown so the bars do not hide behind the open sheet; saveCurrentPhoto starts it
  // again.
  hideControls_.cancel();
  // The member keeps the delegate alive after this method returns.
  sheetDelegate_ = std::make_shared<ActionSheetDelegate>(base::weakSelf(this));
  auto sheet = ChoiceSheet::create("", sheetDelegate_, std::string("取消"), std::nullopt, {kSaveTitle});
  sheet->showInView(view());
}

void PhotoBrowser::saveCurrentPhoto() {
  if (current_ < 0 || current_ >= static_cast<long>(pages_.size())) { return; }
  // The picture is taken from the page, since an entry given by address has no image in photos_.
  ImagePicker::saveImageToSavedPhotosAlbum(pages_[static_cast<size_t>(current_)]->image(), nullptr);
  scheduleHide();
}

void PhotoBrowser::done() {
  dismissViewControllerAnimated(/*animated=*/true);
}

void PhotoBrowser::scrollViewDidScroll(ScrollView& scrollView) {
  const double w = scrollView.bounds().width();
  if (w <= 0 || photos_.empty()) { return; }
  // Rounding changes the index halfway between pages: at width 320, offset 150 gives photo 0 and
  // offset 170 gives photo 1. The clamp covers offsets pulled past either end.
  current_ = std::clamp(std::lround(scrollView.contentOffset().x / w), 0L, static_cast<long>(photos_.size()) - 1);
  updateControls();
}

}  // namespace ui
