#include "Platform/kit/ZoomingPhotoPage.hpp"

#include <algorithm>

#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"

namespace ui {

std::shared_ptr<ZoomingPhotoPage> ZoomingPhotoPage::create(const Rect& frame) {
  auto page = std::shared_ptr<ZoomingPhotoPage>(new ZoomingPhotoPage(frame));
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
  ImageLoader::loadImage(imageView_, url, placeholder, [weak = base::weakSelf(this)](const base::Result<ImagePtr>& result) {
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
  double scale = zoomsToFill_ ? std::max(sx, sy) : std::min(sx, sy);
  return zoomsToFill_ ? scale : std::min(1.0, scale);
}

void ZoomingPhotoPage::fit() {
  auto image = imageView_->image();
  setMinimumZoomScale(1);
  setMaximumZoomScale(1);
  setZoomScale(1);
  Size size = image ? image->size() : Size{};
  imageView_->setFrame(Rect(0, 0, size.width, size.height));
  setContentSize(size);
  double scale = fittingScale();
  setMinimumZoomScale(scale);
  setMaximumZoomScale(scale * kMaximumZoomFactor);
  setZoomScale(scale);
  centre();
}

void ZoomingPhotoPage::centre() {
  // Insets put a picture smaller than the bounds in their middle.
  Size content = contentSize();
  double dx = std::max(0.0, (bounds().width() - content.width) / 2);
  double dy = std::max(0.0, (bounds().height() - content.height) / 2);
  setContentInset(EdgeInsets{dy, dx, dy, dx});
  setContentOffset(minimumContentOffset());
}

void ZoomingPhotoPage::setFrame(const Rect& frame) {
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
  setContentInset(EdgeInsets{dy, dx, dy, dx});
}

}  // namespace ui
