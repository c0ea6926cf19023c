#pragma once

#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/View.hpp"

#include <vector>

namespace ui {

// Where content of `size` goes in `bounds` under a content mode (scaleToFill and
// redraw fill the bounds).
Rect contentRectForMode(ContentMode mode, Size size, const Rect& bounds);

/// Shows an image placed by the content mode (the image may stick out of the bounds
/// unless the view clips), or while animating a sequence of images. A template image
/// is drawn in the tint colour. Takes no touches unless told to.
class ImageView : public View {
 public:
  static std::shared_ptr<ImageView> create(const Rect& frame = {});
  // Sized to the image.
  static std::shared_ptr<ImageView> create(ImagePtr image);

  static constexpr base::ClassInfo kClass{"ImageView", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const ImagePtr& image() const { return image_; }
  void setImage(ImagePtr image) { image_ = std::move(image); }
  const ImagePtr& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(ImagePtr image) { highlightedImage_ = std::move(image); }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

  // Frame animation: the images in turn over animationDuration (0: 1/30 s each),
  // animationRepeatCount times (0: until stopped). Starting without images does nothing.
  const std::vector<ImagePtr>& animationImages() const { return animationImages_; }
  void setAnimationImages(std::vector<ImagePtr> images) { animationImages_ = std::move(images); }
  double animationDuration() const { return animationDuration_; }
  void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
  int animationRepeatCount() const { return animationRepeatCount_; }
  void setAnimationRepeatCount(int count) { animationRepeatCount_ = count; }
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  // The image shown now: the animation's current frame while animating, else the
  // (highlighted) image.
  ImagePtr displayedImage() const;

  // The image's size (zero without one).
  Size sizeThatFits(Size size) const override;
  void renderContent(ImageContext& context) const override;

 protected:
  explicit ImageView(const Rect& frame);

 private:
  double cycleDuration() const;

  ImagePtr image_;
  ImagePtr highlightedImage_;
  bool highlighted_ = false;
  std::vector<ImagePtr> animationImages_;
  double animationDuration_ = 0;
  int animationRepeatCount_ = 0;
  bool animating_ = false;
  double animationStart_ = 0;
  base::CancelHandle animationEnd_;
};

}  // namespace ui
