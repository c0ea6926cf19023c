/*
 * Static helpers for images, colours, digests, buttons and alerts, most of them thin calls to the
 * platform or to AppUtils. The work done here itself is the bitmap drawing, the tolerant
 * hexadecimal colour reader and the button styling. The helpers keep no state between calls, and
 * several build on each other: the token on MD5, the bar button on the plain button.
 */
#include "AppCore/NormalToolKit.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/Dates.hpp"
#include "Platform/base/Clock.hpp"
#include "Platform/base/Dates.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/crypto/Md5.hpp"
#include "Platform/ui/AlertView.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/Screen.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <numbers>

namespace {

// Reads the time through the current Clock, so the token follows whichever clock is installed.
double now() {
  return base::Clock::current().wallNow();
}

}  // namespace

ui::ImagePtr NormalToolKit::reSizeImage(const ui::ImagePtr& image, ui::Size size) {
  if (!image || size.width < 1 || size.height < 1) { return nullptr; }
  // Scale 1 makes one unit one pixel: a 200 by 100 size gives 200 by 100 pixels on any screen. The
  // non-opaque context keeps transparent areas transparent.
  ui::ImageContext context(size, /*opaque=*/false, /*scale=*/1);
  context.drawImage(image, {0, 0, size.width, size.height});
  return context.image();
}

// Works like a lenient scanner and never fails: leading blanks are skipped, and a text without
// leading hexadecimal digits leaves 0, which is black. "FF8000" becomes 0xFF8000, so red is
// 255/255, green 128/255 and blue 0.
ui::Color NormalToolKit::colorFromHexRGB(std::optional<std::string_view> text) {
  if (!text) { return ui::Color::black(); }
  std::string_view s = *text;
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) { ++i; }
  // The prefix is skipped only when both characters are there; the bounds test comes first so that
  // s[i + 1] stays inside the text.
  if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) { i += 2; }
  std::uint64_t value = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) { break; }
    // The 64-bit value has room for the multiplication before the clamp. Nine digits such as
    // "1FFFFFFFF" stop at 0xFFFFFFFF, which reads as white.
    value = std::min<std::uint64_t>(value * 16 + static_cast<std::uint64_t>(digit), UINT32_MAX);  // scanner saturates
  }
  // The mask drops everything above the low 24 bits, so in an eight-digit text the first two
  // digits have no effect and alpha stays 1.
  auto component = [&](int shift) { return static_cast<float>((value >> shift) & 0xFF) / 255.0f; };
  return ui::Color::fromRGBA(component(16), component(8), component(0), 1);
}

std::filesystem::path NormalToolKit::doucumnetPath() {
  return base::Files::documents();
}

std::filesystem::path NormalToolKit::GetDataBaseFile() {
  return doucumnetPath() / "data.db";
}

ui::ImagePtr NormalToolKit::CircleImage(const ui::Color& strokeColor, const ui::Color& fillColor, ui::Size size,
                                        double lineWidth) {
  ui::ImageContext context(size, /*opaque=*/false, ui::Screen::mainScreen()->scale());
  ui::Point center{size.width / 2, size.height / 2};
  // Half the line width is taken off because a stroke straddles its path. With width 100 and line
  // width 4 the radius is 48 and the stroke reaches from 46 to 50, just touching the edge. The
  // height plays no part, so it must be at least the width for the whole circle to fit.
  double radius = size.width / 2 - lineWidth / 2;
  // Starts a fresh path on each call, because the stroke and the clip each need the circle as
  // their current path.
  auto circle = [&] {
    context.beginPath();
    context.addArc(center, radius, 0, 2 * std::numbers::pi, /*clockwise=*/true);
    context.closePath();
  };
  context.setFillColor(fillColor);
  context.setStrokeColor(strokeColor);
  // Colours, shadow and line width must be set before strokePath, which draws with the state in
  // force at that moment.
  context.setShadow(size, 10, strokeColor);
  context.setLineWidth(lineWidth);
  circle();
  context.strokePath();
  circle();
  context.clip();
  // The clip confines this rectangle to the circle. It is painted after the stroke, so an opaque
  // fill covers the stroke's inner half: in the example above, the ring from 48 to 50 stays
  // visible.
  context.fillRect({0, 0, size.width, size.height}, fillColor);
  return context.image();
}

std::string NormalToolKit::MD5(std::string_view text) {
  // Upper case here, while NSStringCoding::MD5 gives lower case; the two must not be compared
  // without matching the case.
  return base::upperCase(crypto::md5Hex(text));
}

std::string NormalToolKit::getCurptoken() {
  // Lowers the case again because MD5 above returns capitals. The token stays the same for as long
  // as the formatted date text does.
  return base::lowerCase(MD5(dates::FormatTimer(1, now()) + ".quartz"));
}

std::string NormalToolKit::CaluteBMI(std::string_view text) {
  (void)text;
  return "";
}

std::shared_ptr<ui::Button> NormalToolKit::SetButtonWithText(std::string_view title, std::string_view normalImage,
                                                             std::string_view pressedImage, ui::Size size) {
  auto button = ui::Button::create({0, 0, size.width, size.height});
  auto label = button->titleLabel();
  label->setFont(ui::Font::system(18));
  label->setTextColor(ui::Color::fromRGB(0, 122, 255));
  label->setShadowOffset({0, -1});
  label->setShadowColor(ui::Color::darkGray());
  button->setTitle(std::string(title), ui::ControlState::kNormal);
  button->setTitleColor(ui::Color::white(), ui::ControlState::kNormal);
  button->setTitleColor(ui::Color::lightGray(), ui::ControlState::kHighlighted);
  // Looked up once and shared by the highlighted and selected states.
  ui::ImagePtr pressed = ui::Image::named(pressedImage);
  button->setBackgroundImage(ui::Image::named(normalImage), ui::ControlState::kNormal);
  button->setBackgroundImage(pressed, ui::ControlState::kHighlighted);
  button->setBackgroundImage(pressed, ui::ControlState::kSelected);
  return button;
}

std::shared_ptr<ui::BarButtonItem> NormalToolKit::GetBarButtonItemWithText(std::string_view title,
                                                                           std::string_view normalImage,
                                                                           std::string_view pressedImage,
                                                                           ui::Size size) {
  return ui::BarButtonItem::createWithCustomView(SetButtonWithText(title, normalImage, pressedImage, size));
}

void NormalToolKit::showAlertViewWithMessage(std::string_view message) {
  ui::AlertView::create("温馨提示", std::string(message), {}, std::string("确定"))->show();
}

ui::ImagePtr NormalToolKit::croppedImage(const ui::ImagePtr& image, const ui::Rect& area) {
  // The check comes first because the crop is called on the image itself.
  if (!image) { return nullptr; }
  return image->cropped(area);
}

std::string NormalToolKit::encodeToPercentEscapeString(std::string_view text) {
  return AppUtils::encodeUrlString(text);
}

std::optional<std::string> NormalToolKit::decodeFromPercentEscapeString(std::string_view text) {
  return AppUtils::decodeUrlString(text);
}

ui::Size NormalToolKit::SizeOfFont(const ui::Font& font, std::string_view text) {
  return AppUtils::sizeWithFont(font, text);
}
