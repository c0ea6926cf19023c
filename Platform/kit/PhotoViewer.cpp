/*
 * Covers the key window with a paged row of zoomable photos and can delete the shown one. Having a
 * superview is what counts as shown: before that the setters just store, and show() lays out the
 * pages once the view is in the window. layoutPages rebuilds every page, while placePages
 * repositions the existing ones, so a deletion can keep the pictures already loaded. Both hold the
 * index in a local while they work, because scrollViewDidScroll writes current_ from the offset.
 */
#include "Platform/kit/PhotoViewer.hpp"

#include "Platform/kit/ZoomingPhotoPage.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/Window.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace ui {

std::shared_ptr<PhotoViewer> PhotoViewer::create() {
  auto viewer = std::shared_ptr<PhotoViewer>(new PhotoViewer());
  // Kept out of the constructor because build() calls shared_from_this, which needs a shared_ptr
  // that already owns the object.
  viewer->build();
  return viewer;
}

PhotoViewer::PhotoViewer() : View(Rect()) {}

void PhotoViewer::build() {
  auto self = std::static_pointer_cast<PhotoViewer>(shared_from_this());
  setBackgroundColor(Color::black());
  paging_ = ScrollView::create();
  paging_->setPagingEnabled(true);
  paging_->setShowsHorizontalScrollIndicator(false);
  paging_->setBackgroundColor(Color::black());
  paging_->setDelegate(std::static_pointer_cast<ScrollViewDelegate>(self));
  addSubview(paging_);

  indexLabel_ = Label::create();
  indexLabel_->setTextColor(Color::white());
  indexLabel_->setFont(Font::boldSystem(16));
  indexLabel_->setTextAlignment(TextAlignment::center);
  addSubview(indexLabel_);

  deleteButton_ = Button::create();
  deleteButton_->setTitle("删除");
  deleteButton_->setTitleColor(Color::white());
  deleteButton_->titleLabel()->setFont(Font::system(15));
  deleteButton_->setBackgroundColor(Color::fromWhite(0, 0.4));
  deleteButton_->layer().setCornerRadius(4);
  deleteButton_->addTarget(self, "deleteCurrentPhoto", &PhotoViewer::deleteCurrentPhoto, ControlEvent::kTouchUpInside);
  addSubview(deleteButton_);
}

void PhotoViewer::setPhotos(std::vector<PhotoViewerPhoto> photos) {
  photos_ = std::move(photos);
  if (isShown()) { layoutPages(); }
}

void PhotoViewer::setCurrentPhotoIndex(long index) {
  // Stored as given; layoutPages clamps it.
  current_ = index;
  if (isShown()) { layoutPages(); }
}

void PhotoViewer::show() {
  if (isShown() || photos_.empty()) { return; }
  auto window = Application::sharedApplication()->keyWindow();
  if (!window) { return; }
  setFrame(window->bounds());
  window->addSubview(std::static_pointer_cast<View>(shared_from_this()));
  // Needs the frame set above, since the page width comes from bounds().
  layoutPages();
  setAlpha(0);
  auto self = std::static_pointer_cast<PhotoViewer>(shared_from_this());
  // The block runs inside the call.
  View::animateWithDuration(kFadeSeconds, [self] { self->setAlpha(1); });
}

void PhotoViewer::dismiss() {
  if (!isShown() || dismissing_) { return; }
  // Stays set during the fade, so a second tap does not start another one.
  dismissing_ = true;
  auto self = std::static_pointer_cast<PhotoViewer>(shared_from_this());
  View::animateWithDuration(
      kFadeSeconds, [self] { self->setAlpha(0); },
      [weak = std::weak_ptr<PhotoViewer>(self)](bool) {
        // The completion holds the viewer weakly and does nothing if it is already gone.
        auto viewer = weak.lock();
        if (!viewer) { return; }
        viewer->dismissing_ = false;
        viewer->removeFromSuperview();
        // Undoes the fade once the view is out of the window, so it is not left transparent.
        viewer->setAlpha(1);
      });
}

void PhotoViewer::deleteCurrentPhoto() {
  if (photos_.empty()) { return; }
  // The delegate may release the last outside reference; this one keeps the viewer alive to the
  // end of the method.
  auto keep = std::static_pointer_cast<PhotoViewer>(shared_from_this());
  // Copied because removing pages or the delegate's own calls can change current_, while the
  // delegate must hear the index that was deleted.
  const long index = current_;
  photos_.erase(photos_.begin() + index);
  // Only that page goes: the others keep the pictures they show, since the delegate may
  // drop the source views when told (a screen rebuilding its thumbnails does).
  if (static_cast<size_t>(index) < pages_.size()) {
    pages_[static_cast<size_t>(index)]->removeFromSuperview();
    pages_.erase(pages_.begin() + index);
  }
  // Called after the removal, so photos() no longer holds the deleted one.
  if (auto delegate = delegate_.lock()) { delegate->photoBrowserDeleteWithIndex(*this, index); }
  if (photos_.empty()) {
    dismiss();
    return;
  }
  // The following photo moves into the gap: deleting index 1 of 5 stays at 1, while deleting index
  // 4 falls back to 3.
  current_ = std::min(index, static_cast<long>(photos_.size()) - 1);
  if (pages_.size() == photos_.size()) {
    placePages();
  } else {
    layoutPages();  // not laid out yet, or the delegate gave other photos
  }
}

void PhotoViewer::layoutPages() {
  const Rect area = bounds();
  const double w = area.width();
  // Resizing the paging view reports scrolls; the index to show is taken first.
  const long target = photos_.empty() ? 0 : std::clamp(current_, 0L, static_cast<long>(photos_.size()) - 1);
  for (auto& page : pages_) { page->removeFromSuperview(); }
  pages_.clear();
  paging_->setFrame(area);
  auto weak = base::weakSelf(this);
  for (size_t i = 0; i < photos_.size(); ++i) {
    auto page = ZoomingPhotoPage::create(Rect(w * static_cast<double>(i), 0, w, area.height()));
    auto source = photos_[i].srcImageView.lock();
    // If the source view is gone the placeholder is null. Without an address this picture is the
    // final one, otherwise it fills in during the load.
    ImagePtr placeholder = source ? source->image() : nullptr;
    if (photos_[i].url.empty()) {
      page->setImage(placeholder);
    } else {
      page->loadImage(photos_[i].url, placeholder);
    }
    // Captured weakly, since the viewer owns the pages and their handlers.
    page->setTapHandler([weak] {
      if (auto self = weak.lock()) { self->dismiss(); }
    });
    paging_->addSubview(page);
    pages_.push_back(page);
  }
  current_ = target;
  placePages();
}

void PhotoViewer::placePages() {
  const Rect area = bounds();
  const double w = area.width();
  const long target = current_;  // moving the pages reports scrolls
  for (size_t i = 0; i < pages_.size(); ++i) {
    pages_[i]->setFrame(Rect(w * static_cast<double>(i), 0, w, area.height()));
  }
  paging_->setContentSize({w * static_cast<double>(pages_.size()), area.height()});
  // Put back before the offset is computed into place, so the label and offset agree on the same
  // photo even if the new size reported a scroll.
  current_ = target;
  paging_->setContentOffset({w * static_cast<double>(target), 0});
  indexLabel_->setFrame(Rect(0, 24, w, 30));
  deleteButton_->setFrame(Rect(w - 70, 24, 60, 30));
  deleteButton_->setHidden(!deleteEnabled_);
  updateIndexLabel();
}

void PhotoViewer::updateIndexLabel() {
  indexLabel_->setText(photos_.size() > 1 ? fmt::format("{} / {}", current_ + 1, photos_.size()) : std::string());
}

void PhotoViewer::scrollViewDidScroll(ScrollView& scrollView) {
  const double w = scrollView.bounds().width();
  if (w <= 0 || photos_.empty()) { return; }
  long page = std::lround(scrollView.contentOffset().x / w);
  // With 3 photos at width 375, offset 750 gives page 2; a pull to -200 rounds to -1 and is
  // clamped to 0.
  current_ = std::clamp(page, 0L, static_cast<long>(photos_.size()) - 1);
  updateIndexLabel();
}

}  // namespace ui
