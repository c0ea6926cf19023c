/*
 * Works out where an image belongs inside a view and draws it there, as a still or as a timed
 * sequence. displayedImage() chooses the picture, contentRectForMode() places it, and
 * renderContent() joins the two and draws through the ImageContext. Animation keeps no frame
 * counter: startAnimating() notes the time, and the frame follows from the time elapsed whenever
 * it is asked for. A timer on the main run loop only ends a run with a limited repeat count.
 */
#include "Platform/ui/ImageView.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/ui/ImageContext.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

Rect contentRectForMode(ContentMode mode, Size size, const Rect& bounds) {
  double bw = bounds.width(), bh = bounds.height();
  double w = size.width, h = size.height;
  switch (mode) {
    case ContentMode::scaleToFill:
    case ContentMode::redraw:
      return bounds;
    case ContentMode::scaleAspectFit:
    case ContentMode::scaleAspectFill: {
      // An empty image has no aspect ratio, and the divisions below would be by zero.
      if (w <= 0 || h <= 0) { return bounds; }
      double sx = bw / w, sy = bh / h;
      // The smaller factor fits, the larger one covers. A 200×100 image in 100×100 bounds has
      // factors 0.5 and 1: fit gives 100×50 at y = 25, fill gives 200×100 at x = -50, sticking out
      // on both sides.
      double s = mode == ContentMode::scaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      w *= s;
      h *= s;
      return Rect(bounds.midX() - w / 2, bounds.midY() - h / 2, w, h);
    }
    default:
      break;
  }
  // The remaining modes keep the image's size. It starts out centred, and the switch moves only
  // the axes its mode names, so top stays centred horizontally.
  double x = bounds.midX() - w / 2, y = bounds.midY() - h / 2;
  switch (mode) {
    case ContentMode::top:
      y = bounds.minY();
      break;
    case ContentMode::bottom:
      y = bounds.maxY() - h;
      break;
    case ContentMode::left:
      x = bounds.minX();
      break;
    case ContentMode::right:
      x = bounds.maxX() - w;
      break;
    case ContentMode::topLeft:
      x = bounds.minX();
      y = bounds.minY();
      break;
    case ContentMode::topRight:
      x = bounds.maxX() - w;
      y = bounds.minY();
      break;
    case ContentMode::bottomLeft:
      x = bounds.minX();
      y = bounds.maxY() - h;
      break;
    case ContentMode::bottomRight:
      x = bounds.maxX() - w;
      y = bounds.maxY() - h;
      break;
    default:
      break;
  }
  return Rect(x, y, w, h);
}

std::shared_ptr<ImageView> ImageView::create(const Rect& frame) {
  return std::shared_ptr<ImageView>(new ImageView(frame));
}

std::shared_ptr<ImageView> ImageView::create(ImagePtr image) {
  Size size = image ? image->size() : Size{};
  auto view = create(Rect(0, 0, size.width, size.height));
  view->setImage(std::move(image));
  return view;
}

ImageView::ImageView(const Rect& frame) : View(frame) {
  setUserInteractionEnabled(false);
  setOpaque(false);
}

// With no duration set, 12 images last 12 / 30 = 0.4 seconds.
double ImageView::cycleDuration() const {
  return animationDuration_ > 0 ? animationDuration_ : static_cast<double>(animationImages_.size()) / 30.0;
}

void ImageView::startAnimating() {
  // A second start during a run changes nothing, so the sequence does not jump back to its first
  // frame.
  if (animationImages_.empty() || animating_) { return; }
  animating_ = true;
  animationStart_ = base::Clock::current().now();
  animationEnd_.cancel();
  if (animationRepeatCount_ > 0) {
    std::weak_ptr<base::Object> weak = weak_from_this();
    // The delay is fixed here, for example 0.4 s × 3 = 1.2 s; changing the images or duration
    // during the run does not move the end. The weak reference keeps the timer from prolonging the
    // view's life.
    animationEnd_ = base::RunLoop::main().postDelayed(cycleDuration() * animationRepeatCount_, [weak] {
      if (auto self = std::static_pointer_cast<ImageView>(weak.lock())) { self->stopAnimating(); }
    });
  }
}

void ImageView::stopAnimating() {
  animating_ = false;
  animationEnd_.cancel();
}

ImagePtr ImageView::displayedImage() const {
  if (animating_ && !animationImages_.empty()) {
    double cycle = cycleDuration();
    double t = base::Clock::current().now() - animationStart_;
    double phase = cycle > 0 ? std::fmod(t, cycle) / cycle : 0;
    // Four images over 2 seconds, 5.5 seconds in: 1.5 seconds into the cycle is phase 0.75, so
    // index 3. The minimum keeps rounding from reaching one past the last image.
    size_t index = std::min(animationImages_.size() - 1, static_cast<size_t>(phase * animationImages_.size()));
    return animationImages_[index];
  }
  // A highlighted view without a highlighted image falls back to the normal one.
  if (highlighted_ && highlightedImage_) { return highlightedImage_; }
  return image_;
}

Size ImageView::sizeThatFits(Size size) const {
  (void)size;
  // While animating this is the current frame's size, so frames of different sizes give changing
  // answers.
  auto image = displayedImage();
  return image ? image->size() : Size{};
}

void ImageView::renderContent(ImageContext& context) const {
  auto image = displayedImage();
  if (!image) { return; }
  // Tinting replaces the local pointer only; the view's stored image stays untinted and a later
  // tint colour applies afresh.
  if (image->renderingMode() == Image::RenderingMode::alwaysTemplate) { image = image->tinted(tintColor()); }
  Rect target = image->isResizable() && contentMode() == ContentMode::scaleToFill
                    ? bounds()
                    : contentRectForMode(contentMode(), image->size(), bounds());
  context.drawImage(image, target);
}

}  // namespace ui
