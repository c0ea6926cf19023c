/*
 * Parses colours, prepares photos for upload and builds simple views and rectangles. The image
 * helpers pass a null image through as null, so callers can chain them. Photo preparation takes
 * its size limit and compression quality from the upload rules and applies them here.
 */
#include "AppCore/AppUtils.hpp"
#include "AppCore/UploadPhotoRules.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Device.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/Screen.hpp"

#include <algorithm>
#include <cctype>

namespace {

// Knows upper-case digits only, which is why the caller converts its text first; -1 marks any
// other character.
int hexValue(char c) {
  if (c >= '0' && c <= '9') { return c - '0'; }
  if (c >= 'A' && c <= 'F') { return c - 'A' + 10; }
  return -1;
}

}  // namespace

// Falls back to white for anything but six hexadecimal digits with an optional '#'. "#ff8000"
// becomes "FF8000", giving 255, 128 and 0, or about 1, 0.502 and 0. The length test comes first,
// so front() is never called on empty text; "#FFF" already stops there.
ui::Color AppUtils::colorWithHexString(std::string_view text) {
  std::string hex = base::upperCase(base::trimWhitespaceAndNewlines(text));
  if (hex.size() <= 5) { return ui::Color::white(); }
  if (hex.front() == '#') { hex.erase(0, 1); }
  if (hex.size() != 6) { return ui::Color::white(); }
  float components[3];
  for (int i = 0; i < 3; ++i) {
    int high = hexValue(hex[2 * i]);
    int low = hexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) { return ui::Color::white(); }  // not six hexadecimal digits
    components[i] = static_cast<float>(high * 16 + low) / 255.0f;
  }
  return ui::Color::fromRGBA(components[0], components[1], components[2], 1);
}

void AppUtils::imageHandleWithOriginalImage(const ui::ImagePtr& image, std::string& bigImage) {
  // Cleared first, so an empty result tells the caller that there was no image or that encoding
  // failed.
  bigImage.clear();
  if (!image) { return; }
  ui::ImagePtr photo = image;
  // No size means the photo already fits the rules; if scaling fails, the original is used
  // instead.
  if (auto size = upload::scaledPhotoSize(image->size(), isIphone5OrLater())) {
    photo = imageWithImage(image, *size);
    if (!photo) { photo = image; }
  }
  // One recompression toward the target, no search: two encodings per photo.
  std::string first = photo->jpegData(1.0);
  if (first.empty()) { return; }
  // The first encoding only supplies a byte count for choosing the quality. The second starts from
  // the photo again, so the losses of two compressions do not add up.
  bigImage = photo->jpegData(upload::jpegRecompressionQuality(first.size()));
}

ui::ImagePtr AppUtils::imageWithImage(const ui::ImagePtr& image, ui::Size size) {
  if (!image) { return nullptr; }
  return image->scaledTo(size, ui::Screen::mainScreen()->scale());
}

bool AppUtils::isIphone5OrLater() {
  ui::Rect bounds = ui::Screen::mainScreen()->bounds();
  // Both sides are tested because the bounds may be in landscape: 320 by 568 and 568 by 320 pass,
  // 320 by 480 does not.
  return bounds.height() >= 568 || bounds.width() >= 568;
}

ui::ImagePtr AppUtils::stretchImage(const ui::ImagePtr& image, ui::EdgeInsets capInsets) {
  if (!image) { return nullptr; }
  return image->resizable(capInsets, ui::Image::ResizingMode::stretch);
}

ui::ImagePtr AppUtils::imageWithTintColor(const ui::ImagePtr& image, const ui::Color& color) {
  if (!image) { return nullptr; }
  return image->tinted(color);
}

ui::ImagePtr AppUtils::imageFromColor(const ui::Color& color) {
  return ui::Image::withColor(color, {1, 1}, 1);
}

std::shared_ptr<ui::Label> AppUtils::initUILabel(std::string_view text, float fontSize, const ui::Color& color,
                                                 const ui::Rect& rect) {
  auto label = ui::Label::create(rect);
  label->setText(std::string(text));
  label->setTextColor(color);
  label->setBackgroundColor(ui::Color::clear());
  label->setFont(ui::Font::system(fontSize));
  return label;
}

std::shared_ptr<ui::ImageView> AppUtils::initUIImageView(std::string_view imageName, const ui::Rect& rect) {
  auto imageView = ui::ImageView::create(rect);
  imageView->setImage(ui::Image::named(imageName));
  return imageView;
}

std::shared_ptr<ui::Button> AppUtils::initButton(const ui::Rect& rect, std::string_view imageName) {
  auto button = ui::Button::create(rect);
  button->setBackgroundImage(ui::Image::named(imageName), ui::ControlState::kNormal);
  return button;
}

// Centres the size on the rectangle: 20 by 10 in a 100 by 50 rectangle at the origin starts at
// (40, 20). A larger size simply extends past the edges.
ui::Rect AppUtils::CenterRc(const ui::Rect& rect, ui::Size size) {
  return {rect.midX() - size.width / 2, rect.midY() - size.height / 2, size.width, size.height};
}

// Fits the shape inside the bounds with its proportions kept. A 200 by 50 shape in 100 by 100 has
// ratios 0.5 and 2; the smaller one gives 100 by 25. Smaller shapes are enlarged. The guard avoids
// dividing by zero and returns an empty size.
ui::Size AppUtils::scaleSize(ui::Size bounds, ui::Size shape) {
  if (shape.width <= 0 || shape.height <= 0) { return {}; }
  double ratio = std::min(bounds.width / shape.width, bounds.height / shape.height);
  return {shape.width * ratio, shape.height * ratio};
}

double AppUtils::getCtrHeight() {
  double height = ui::Screen::mainScreen()->bounds().height();
  // Before version 7 content started below the 20-point status bar, so a 480-point screen leaves
  // 460.
  if (base::doubleValueOfText(ui::Device::currentDevice()->systemVersion()) < 7) { height -= 20; }
  return height;
}
