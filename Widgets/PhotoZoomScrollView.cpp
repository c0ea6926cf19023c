/*
 * Builds a scroll view around one image view and makes the scroll view its own zoom delegate.
 * Placing a photo works out the scale that fits the frame and the offsets that centre it on the
 * screen. The zoom callbacks later combine those stored numbers with the current scale to set the
 * content insets. The two photo factories run the common setup first, then place a photo or, for a
 * path without readable bytes, show the failure text.
 */
#include "Widgets/PhotoZoomScrollView.hpp"

#include "Platform/ui/Label.hpp"
#include "Platform/ui/Screen.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The file's bytes; empty for a missing or unreadable file.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) { return {}; }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::shared_ptr<PhotoZoomScrollView> PhotoZoomScrollView::create(const ui::Rect& frame) {
  return std::shared_ptr<PhotoZoomScrollView>(new PhotoZoomScrollView(frame));
}

std::shared_ptr<PhotoZoomScrollView> PhotoZoomScrollView::createWithImgUrl(const ui::Rect& frame,
                                                                           const std::string& path) {
  auto view = create(frame);
  view->commonSetUp();
  // A web address leaves the bytes empty, so it takes the same failure branch as an unreadable
  // file.
  std::string bytes = path.find("http:") == std::string::npos ? readFile(path) : std::string();
  if (bytes.empty()) {
    view->loadFailTips();
    return view;
  }
  auto image = ui::Image::fromData(bytes);
  view->placePhoto(ui::ImageView::create(image.ok() ? image.value() : nullptr));
  return view;
}

std::shared_ptr<PhotoZoomScrollView> PhotoZoomScrollView::createWithAsset(const ui::Rect& frame,
                                                                          ui::ImagePtr fullScreenImage) {
  auto view = create(frame);
  view->commonSetUp();
  view->placePhoto(ui::ImageView::create(std::move(fullScreenImage)));
  return view;
}

PhotoZoomScrollView::PhotoZoomScrollView(const ui::Rect& frame) : ScrollView(frame) {}

void PhotoZoomScrollView::commonSetUp() {
  setBackgroundColor(ui::Color::black());
  setShowsVerticalScrollIndicator(false);
  setShowsHorizontalScrollIndicator(false);
  // shared_from_this needs an owning shared_ptr, so this setup runs after create and not in the
  // constructor.
  setDelegate(std::static_pointer_cast<PhotoZoomScrollView>(shared_from_this()));
}

void PhotoZoomScrollView::loadFailTips() {
  auto label = ui::Label::create();
  label->setText(kLoadFailText);
  label->setTextColor(ui::Color::white());
  label->setBackgroundColor(ui::Color::clear());
  label->sizeToFit();
  label->setCenter({bounds().width() / 2, bounds().height() / 2});
  addSubview(label);
}

void PhotoZoomScrollView::placePhoto(std::shared_ptr<ui::ImageView> view) {
  view->setAutoresizingMask(ui::Autoresizing::kFlexibleLeftMargin | ui::Autoresizing::kFlexibleRightMargin |
                            ui::Autoresizing::kFlexibleTopMargin | ui::Autoresizing::kFlexibleBottomMargin);
  auto screen = ui::Screen::mainScreen()->bounds();
  screenWidth_ = screen.width();
  screenHeight_ = screen.height();
  imageWidth_ = view->frame().width();
  imageHeight_ = view->frame().height();

  // An image of no size (a file that did not decode) fits at scale 1.
  double widthScale = imageWidth_ > 0 ? std::min(1.0, frame().width() / imageWidth_) : 1;
  double heightScale = imageHeight_ > 0 ? std::min(1.0, frame().height() / imageHeight_) : 1;
  // The smaller ratio wins so that both sides fit, and the cap at 1 keeps a small photo from being
  // enlarged. A 1000 by 500 photo in a 320 by 480 frame gives 0.32 and 0.96, so the scale is 0.32.
  minScale_ = std::min(widthScale, heightScale);
  xOffset_ = std::max(0.0, (screenWidth_ - imageWidth_ * minScale_) / 2);
  // On a 320 by 480 screen that photo is 160 high when fitted, so yOffset_ is 160 and xOffset_ is
  // 0.
  yOffset_ = std::max(0.0, (screenHeight_ - imageHeight_ * minScale_) / 2);

  view->setFrame(ui::Rect(xOffset_, yOffset_, imageWidth_, imageHeight_));
  setContentSize(view->frame().size);
  myImageView_ = view;
  addSubview(view);

  setMinimumZoomScale(minScale_);
  if (minScale_ < 1) { zoomToRect(ui::Rect(0, 0, view->frame().width(), imageHeight_), /*animated=*/false); }
  setMaximumZoomScale(kMaximumScale);
}

void PhotoZoomScrollView::zoomImgToCenter(ui::ScrollView& scrollView) {
  const double z = scrollView.zoomScale();
  // While the photo is shorter than the screen, the inset leaves half the spare height above it.
  // With yOffset_ 160, a height of 160 gives dy 0; zoomed to 320 high it gives 160 - 80 = 80, so
  // the top inset of -80 leaves 80 points above. Once it is taller than the screen, the whole
  // offset is cancelled. The next line does the same for the width.
  double dy = z * imageHeight_ > screenHeight_ ? yOffset_ : yOffset_ - (screenHeight_ - z * imageHeight_) / 2;
  double dx = z * imageWidth_ > screenWidth_ ? xOffset_ : xOffset_ - (screenWidth_ - z * imageWidth_) / 2;
  scrollView.setContentInset(ui::EdgeInsets{-dy, -dx, dy, dx});
}

std::shared_ptr<ui::View> PhotoZoomScrollView::viewForZoomingInScrollView(ui::ScrollView& scrollView) {
  (void)scrollView;
  // Null while no photo has been placed, as after a failed load.
  return myImageView_;
}

void PhotoZoomScrollView::scrollViewDidZoom(ui::ScrollView& scrollView) {
  zoomImgToCenter(scrollView);
}

void PhotoZoomScrollView::scrollViewDidEndZooming(ui::ScrollView& scrollView, ui::View* view, double scale) {
  (void)view;
  (void)scale;
  zoomImgToCenter(scrollView);
}
