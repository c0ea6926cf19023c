/*
 * Shows one picture in a scroll view that acts as its own zoom delegate. A new picture or a new
 * size goes through fit(), which lays the picture out unscaled, derives the zoom limits and
 * opening scale from picture and bounds, and then centres it. Later zooming only recomputes the
 * insets, so the reader's position is kept.
 */
#include "Platform/kit/ZoomingPhotoPage.hpp"

#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"

#include <algorithm>

namespace ui {

std::shared_ptr<ZoomingPhotoPage> ZoomingPhotoPage::create(const Rect& frame) {
  auto page = std::shared_ptr<ZoomingPhotoPage>(new ZoomingPhotoPage(frame));
  // Has to follow construction: install() calls shared_from_this(), which needs an owning
  // shared_ptr.
  page->install();
  return page;
}

ZoomingPhotoPage::ZoomingPhotoPage(const Rect& frame) : ScrollView(frame) {}

void ZoomingPhotoPage::install() {
  auto self = std::static_pointer_cast<ZoomingPhotoPage>(shared_from_this());
  setBackgroundColor(Color::black());
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
  setDelegate(std::static_pointer_cast<ScrollViewDelegate>(self));
  imageView_ = ImageView::create();
  imageView_->setContentMode(ContentMode::scaleAspectFit);
  addSubview(imageView_);
  auto single = TapGestureRecognizer::create(self, "handleSingleTap", &ZoomingPhotoPage::handleSingleTap);
  addGestureRecognizer(single);
}

void ZoomingPhotoPage::setImage(ImagePtr image) {
  imageView_->setImage(std::move(image));
  fit();
}

void ZoomingPhotoPage::loadImage(std::string_view url, ImagePtr placeholder) {
  setImage(placeholder);
  // The page is held weakly, so a slow load does not keep it alive. An arriving picture may differ
  // in size from the placeholder, hence the second fit; after a failure the placeholder's layout
  // stands.
  ImageLoader::loadImage(imageView_, url, placeholder,
                         [weak = base::weakSelf(this)](const base::Result<ImagePtr>& result) {
                           auto self = weak.lock();
                           if (!self || !result.ok()) { return; }
                           self->fit();
                         });
}

double ZoomingPhotoPage::fittingScale() const {
  auto image = imageView_->image();
  if (!image || image->size().width <= 0 || image->size().height <= 0) { return 1; }
  double sx = bounds().width() / image->size().width;
  double sy = bounds().height() / image->size().height;
  // A 2000x1000 picture in 400x800 bounds gives min(0.2, 0.8) = 0.2; a 100x100 one stays at 1.
  return std::min(1.0, std::min(sx, sy));
}

double ZoomingPhotoPage::openingScale() const {
  auto image = imageView_->image();
  const double fitting = fittingScale();
  if (!zoomsToFill_ || !image || bounds().height() <= 0 || image->size().width <= 0 || image->size().height <= 0) {
    return fitting;
  }
  // Filling crops; only a picture shaped nearly like the bounds loses little enough.
  const Size size = image->size();
  // For 400x800 bounds and a 900x1600 picture this is 0.5 / 0.5625 = 0.89, so it opens at
  // max(0.44, 0.5) = 0.5 and loses a little at the sides.
  const double ratio = (bounds().width() / bounds().height()) / (size.width / size.height);
  if (ratio <= 0.8 || ratio >= 1.2) { return fitting; }
  return std::max(bounds().width() / size.width, bounds().height() / size.height);
}

void ZoomingPhotoPage::fit() {
  auto image = imageView_->image();
  // Back to scale 1 first, because the frame and content size below are in unscaled picture units.
  setMinimumZoomScale(1);
  setMaximumZoomScale(1);
  setZoomScale(1);
  Size size = image ? image->size() : Size{};
  imageView_->setFrame(Rect(0, 0, size.width, size.height));
  setContentSize(size);
  const double scale = fittingScale();
  const double opening = openingScale();
  setMinimumZoomScale(scale);
  // Filling is not capped at 1: a 50x100 picture in 400x800 bounds opens at 8, beyond three times
  // its fit of 1, so the limit must reach that far.
  setMaximumZoomScale(std::max(opening, scale * kMaximumZoomFactor));
  setZoomScale(opening);
  centre();
}

void ZoomingPhotoPage::centre() {
  // Insets put a picture smaller than the bounds in their middle; a larger one opens on
  // its middle.
  Size content = contentSize();
  double dx = std::max(0.0, (bounds().width() - content.width) / 2);
  double dy = std::max(0.0, (bounds().height() - content.height) / 2);
  // With bounds 400 wide, content of 300 gets insets of 50 and offset -50; content of 500 gets no
  // inset and offset 50.
  setContentInset(EdgeInsets{dy, dx, dy, dx});
  setContentOffset(
      {dx > 0 ? -dx : (content.width - bounds().width()) / 2, dy > 0 ? -dy : (content.height - bounds().height()) / 2});
}

void ZoomingPhotoPage::setFrame(const Rect& frame) {
  // Compared before the base class stores the new frame. A mere move keeps the current zoom, while
  // a resize starts over from the opening scale.
  bool resized = frame.size != this->frame().size;
  ScrollView::setFrame(frame);
  if (resized && imageView_) { fit(); }
}

void ZoomingPhotoPage::handleSingleTap() {
  if (onTap_) { onTap_(); }
}

std::shared_ptr<View> ZoomingPhotoPage::viewForZoomingInScrollView(ScrollView& scrollView) {
  (void)scrollView;
  return imageView_;
}

void ZoomingPhotoPage::scrollViewDidZoom(ScrollView& scrollView) {
  (void)scrollView;
  Size content = contentSize();
  double dx = std::max(0.0, (bounds().width() - content.width) / 2);
  double dy = std::max(0.0, (bounds().height() - content.height) / 2);
  // Unlike centre(), this leaves the offset alone; resetting it would pull the picture back to its
  // middle during a zoom.
  setContentInset(EdgeInsets{dy, dx, dy, dx});
}

}  // namespace ui
