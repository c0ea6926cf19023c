#pragma once

#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Geometry.hpp"
#include "Platform/ui/Image.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ui {
class BarButtonItem;
class Button;
}  // namespace ui

/// A second toolbox: the photo shrinking every upload goes through, plus colour,
/// drawing, digest and button helpers. Class methods only, main thread only.
class NormalToolKit {
 public:
  NormalToolKit() = delete;

  // The whole image drawn into exactly `size` pixels at scale 1, stretched to fill
  // (aspect not kept); null for null or a size under one pixel.
  static ui::ImagePtr reSizeImage(const ui::ImagePtr& image, ui::Size size);

  // The text read as one hexadecimal number from its start ("0x" accepted; reading
  // stops at the first non-digit; "#FF8000" reads 0): red bits 16-23, green 8-15,
  // blue 0-7. Black for no text.
  static ui::Color colorFromHexRGB(std::optional<std::string_view> text);

  static std::filesystem::path doucumnetPath();    // the documents directory
  static std::filesystem::path GetDataBaseFile();  // documents/data.db

  // A circle of diameter size.width at the screen's scale, filled, with a stroke of
  // `lineWidth` casting a shadow in the stroke colour.
  static ui::ImagePtr CircleImage(const ui::Color& strokeColor, const ui::Color& fillColor, ui::Size size,
                                  double lineWidth);

  // 32 upper-case hexadecimal digits.
  static std::string MD5(std::string_view text);
  // The lowercase MD5 of today's dates::FormatTimer type-1 text followed by ".quartz".
  static std::string getCurptoken();
  static std::string CaluteBMI(std::string_view text);  // always ""

  // A custom button of frame (0, 0, size): white title in the system font at 18 (light
  // grey when highlighted), the pressed image behind the highlighted and selected states.
  static std::shared_ptr<ui::Button> SetButtonWithText(std::string_view title, std::string_view normalImage,
                                                       std::string_view pressedImage, ui::Size size);

  // A bar button item showing the button of SetButtonWithText as its custom view.
  static std::shared_ptr<ui::BarButtonItem> GetBarButtonItemWithText(std::string_view title,
                                                                     std::string_view normalImage,
                                                                     std::string_view pressedImage, ui::Size size);
  // A system alert titled "温馨提示" with the message and the one button "确定".
  static void showAlertViewWithMessage(std::string_view message);

  // The pixels inside `area` (bitmap pixels) at scale 1; null for null or nothing inside.
  static ui::ImagePtr croppedImage(const ui::ImagePtr& image, const ui::Rect& area);

  static std::string encodeToPercentEscapeString(std::string_view text);
  static std::optional<std::string> decodeFromPercentEscapeString(std::string_view text);

  static ui::Size SizeOfFont(const ui::Font& font, std::string_view text);
};
