#pragma once

#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/ScrollView.hpp"

#include <memory>
#include <string>

/// A black scroll view showing one photo fitted into the view, zoomable up to three
/// times its own size, kept centred while it is smaller than the screen. A photo that
/// cannot be read is replaced by the white text "加载失败！" in the middle.
class PhotoZoomScrollView : public ui::ScrollView, public ui::ScrollViewDelegate {
 public:
  static constexpr double kMaximumScale = 3;
  static constexpr const char* kLoadFailText = "加载失败！";

  // Empty, without a photo.
  static std::shared_ptr<PhotoZoomScrollView> create(const ui::Rect& frame);
  // The photo in the image file at `path`. A web address (any text holding "http:") is
  // never loaded; it, a missing file and an empty file show the failure text and make
  // no image view. A file that is not an image gives an image view without image.
  static std::shared_ptr<PhotoZoomScrollView> createWithImgUrl(const ui::Rect& frame, const std::string& path);
  // A photo-library entry, given as its full-screen picture.
  static std::shared_ptr<PhotoZoomScrollView> createWithAsset(const ui::Rect& frame, ui::ImagePtr fullScreenImage);

  static constexpr base::ClassInfo kClass{"PhotoZoomScrollView", &ScrollView::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::shared_ptr<ui::ImageView>& myImageView() const { return myImageView_; }
  void setMyImageView(std::shared_ptr<ui::ImageView> view) { myImageView_ = std::move(view); }

  // The fit computed when the photo was placed.
  double minimumScale() const { return minScale_; }
  double xOffset() const { return xOffset_; }
  double yOffset() const { return yOffset_; }

  void loadFailTips();
  // Insets that keep a photo smaller than the screen in its middle.
  void zoomImgToCenter(ui::ScrollView& scrollView);

  std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
  void scrollViewDidZoom(ui::ScrollView& scrollView) override;
  void scrollViewDidEndZooming(ui::ScrollView& scrollView, ui::View* view, double scale) override;

 protected:
  explicit PhotoZoomScrollView(const ui::Rect& frame);

 private:
  void commonSetUp();
  void placePhoto(std::shared_ptr<ui::ImageView> view);

  std::shared_ptr<ui::ImageView> myImageView_;
  double screenWidth_ = 0;
  double screenHeight_ = 0;
  double imageWidth_ = 0;
  double imageHeight_ = 0;
  double minScale_ = 1;
  double xOffset_ = 0;
  double yOffset_ = 0;
};
