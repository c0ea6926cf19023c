#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/ScrollView.hpp"

namespace ui {

/// One full-screen photo of the photo viewer and browser: the picture fitted into the
/// bounds (aspect kept, never enlarged unless asked to fill), centred while it is
/// smaller than the bounds, zoomable with two fingers up to three times the fit. A tap
/// runs the tap handler.
class ZoomingPhotoPage : public ScrollView, public ScrollViewDelegate {
 public:
  static constexpr double kMaximumZoomFactor = 3;

  static std::shared_ptr<ZoomingPhotoPage> create(const Rect& frame);

  std::string className() const override { return "ZoomingPhotoPage"; }
  bool isKindOfClass(std::string_view name) const override {
    return name == "ZoomingPhotoPage" || ScrollView::isKindOfClass(name);
  }

  // Shows the picture (null: nothing) at the fitting scale.
  void setImage(ImagePtr image);
  // Shows `placeholder` until the picture at `url` arrives (through the shared image
  // loader); a failed load keeps the placeholder.
  void loadImage(std::string_view url, ImagePtr placeholder);
  ImagePtr image() const { return imageView_->image(); }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

  // Fill the bounds (cropping) rather than fit them.
  bool zoomsToFill() const { return zoomsToFill_; }
  void setZoomsToFill(bool fill) { zoomsToFill_ = fill; }
  // The scale at which the whole picture shows (the minimum zoom).
  double fittingScale() const;

  void setTapHandler(std::function<void()> handler) { onTap_ = std::move(handler); }
  void handleSingleTap();

  void setFrame(const Rect& frame) override;
  std::shared_ptr<View> viewForZoomingInScrollView(ScrollView& scrollView) override;
  void scrollViewDidZoom(ScrollView& scrollView) override;

 protected:
  explicit ZoomingPhotoPage(const Rect& frame);

 private:
  void install();
  void fit();
  void centre();

  std::shared_ptr<ImageView> imageView_;
  bool zoomsToFill_ = false;
  std::function<void()> onTap_;
};

}  // namespace ui
