#pragma once

#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/ScrollView.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ui {

/// One full-screen photo of the photo viewer and browser: the picture fitted into the
/// bounds (aspect kept, never enlarged unless it opens filling them), centred while it is
/// smaller than the bounds, zoomable with two fingers up to three times the fit. A tap
/// runs the tap handler.
class ZoomingPhotoPage : public ScrollView, public ScrollViewDelegate {
 public:
  static constexpr double kMaximumZoomFactor = 3;

  static std::shared_ptr<ZoomingPhotoPage> create(const Rect& frame);

  static constexpr base::ClassInfo kClass{"ZoomingPhotoPage", &ScrollView::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Shows the picture (null: nothing) at the fitting scale.
  void setImage(ImagePtr image);
  // Shows `placeholder` until the picture at `url` arrives (through the shared image
  // loader); a failed load keeps the placeholder.
  void loadImage(std::string_view url, ImagePtr placeholder);
  ImagePtr image() const { return imageView_->image(); }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

  // Open a picture shaped nearly like the bounds (aspect ratios within a fifth) filling
  // them, slightly cropped, instead of fitted; zooming out still shows all of it.
  bool zoomsToFill() const { return zoomsToFill_; }
  void setZoomsToFill(bool fill) { zoomsToFill_ = fill; }
  // The scale at which the whole picture shows (the minimum zoom), never above 1.
  double fittingScale() const;
  // The scale the picture opens at.
  double openingScale() const;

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
