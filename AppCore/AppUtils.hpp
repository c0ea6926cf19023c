#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Geometry.hpp"
#include "Platform/ui/Image.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
class ViewController;
}  // namespace ui

/// The app-wide toolbox: the own position and distances, and the text, colour, image and
/// validation helpers every screen uses (the session is in AppCore/SessionStore.hpp,
/// dates in AppCore/Dates.hpp). Class methods only; screens call them on the main thread.
class AppUtils {
 public:
  AppUtils() = delete;

  // --- Own position and lists (AppUtils+Position.cpp) ----------------------------

  // The last own position, stored as given (the map stores "%f" texts).
  static void setMyLantitudeDist(const base::Value& latitude, const base::Value& longitude);
  // Kilometres on a sphere of radius 6378137 m from the stored own position (0, 0 when
  // absent, which reads as the north pole) to the point.
  static double LantitudeLongitudeDistLon(double longitude, double latitude);
  static double LantitudeLongitudeDistLon(double longitude1, double latitude1, double longitude2, double latitude2);

  // The pinyin sort key ("长沙" -> "ZHANGSHA"); nothing for nil or the empty text.
  static std::optional<std::string> getNamePinYingWithName(const base::Value& name);
  // The element (text or number) whose value as a 32-bit float is the largest /
  // smallest; the first of equal ones; "" for an empty (or non-) array.
  static base::Value getMaxNum(const base::Value& array);
  static base::Value getMinNum(const base::Value& array);

  // The dealer's chat contact lookup and the phone-binding gate show toasts and open a
  // screen: they are in Widgets/AppUtils+Binding.hpp.

  // --- Text and validators (AppUtils+Text.cpp) ------------------------------------

  // The size of the text on one line in the font.
  static ui::Size sizeWithFont(const ui::Font& font, std::string_view text);
  // The size of the text wrapped at words into `width`, in the system font of
  // `fontSize`, no taller than 20000 points.
  static ui::Size getsize(std::string_view text, double width, double fontSize);

  // Whole-text matches.
  static bool isValidEmail(std::string_view text);
  static bool isValidateMobile(std::string_view text);  // 11 digits starting with 1
  static bool isValidateNumber(std::string_view text);
  static bool isValidateBankCard(std::string_view text);  // 13 to 20 digits
  static bool isValidatePersonCard(std::string_view text);
  // Digits with an optional fraction of at most `maxDecimalsCount` digits (a "." with
  // none allowed); a negative count: a fraction of any length but at least one digit;
  // 0: no fraction. A leading 0 before further digits ("012") never passes.
  static bool isValidateMoney(std::string_view text, int maxDecimalsCount);
  static bool isValidateMoney(std::string_view text);   // count -1
  static bool isValidate2Money(std::string_view text);  // count 2

  // YES for nil, null, or a text empty once spaces and tabs are stripped (line breaks
  // count); other values are not nil.
  static bool isStrNil(const base::Value& value);
  // UTF-8 percent escapes of everything but letters, digits and "-_.~".
  static std::string encodeUrlString(std::string_view text);
  // "+" becomes a space, then escapes are resolved; nothing for a broken escape or
  // bytes that are not UTF-8.
  static std::optional<std::string> decodeUrlString(std::string_view text);

  // The object as pretty-printed JSON text (line breaks and indentation); nothing for
  // anything but an array or a dictionary, or one holding a non-finite number.
  static std::optional<std::string> dataTransferToJson(const base::Value& object);

  // --- Numbers (AppUtils+Text.cpp) ------------------------------------------------

  static std::optional<double> nsNumberFromString(std::string_view text);
  static std::string nStringFromNsnumber(double number);
  // Fraction cut (not rounded) to three / two digits, integer digits grouped by three.
  static std::string moenyFormat(double value);
  static std::string moeny2Format(double value);
  // The 16 bank records {"bankid", "code", "name"}.
  static base::Value banks();

  // --- Colour, images and views (AppUtils+Images.cpp) -----------------------------

  // Six hexadecimal digits, with or without "#", either case, blanks around ignored;
  // white for anything else.
  static ui::Color colorWithHexString(std::string_view text);

  // Scales a picked photo by the upload rules, then fills `bigImage` (replacing what
  // it held) with a JPEG recompressed once toward the target length. A null image
  // leaves it empty.
  static void imageHandleWithOriginalImage(const ui::ImagePtr& image, std::string& bigImage);
  // The whole image drawn into `size` points at the screen's scale; null for null.
  static ui::ImagePtr imageWithImage(const ui::ImagePtr& image, ui::Size size);
  // The main screen is at least 568 points high or wide.
  static bool isIphone5OrLater();
  // Resizable with the cap insets, the middle stretched; null for null.
  static ui::ImagePtr stretchImage(const ui::ImagePtr& image, ui::EdgeInsets capInsets);
  static ui::ImagePtr imageWithTintColor(const ui::ImagePtr& image, const ui::Color& color);
  static ui::ImagePtr imageFromColor(const ui::Color& color);  // 1 × 1

  static std::shared_ptr<ui::Label> initUILabel(std::string_view text, float fontSize, const ui::Color& color,
                                                const ui::Rect& rect);
  static std::shared_ptr<ui::ImageView> initUIImageView(std::string_view imageName, const ui::Rect& rect);
  static std::shared_ptr<ui::Button> initButton(const ui::Rect& rect, std::string_view imageName);

  static ui::Rect CenterRc(const ui::Rect& rect, ui::Size size);
  // The largest size of `shape`'s proportions that fits in `bounds`; zero for a shape
  // with no area.
  static ui::Size scaleSize(ui::Size bounds, ui::Size shape);
  // The main screen's height; 20 less before system version 7.
  static double getCtrHeight();

  // --- Tables, alerts, the image picker (AppUtils+Screens.cpp) --------------------

  // Gives the table one empty, clear view as its footer and then as its header, so a
  // plain table draws no separator lines below its last row. Nothing for null.
  static void setExtraCellLineHidden(const std::shared_ptr<ui::TableView>& tableView);
  // Shows a system alert with the title, the message and only a cancel button (none
  // when no title is given for it). Its delegate is the key window's root controller
  // when that controller listens to alerts; otherwise it has none.
  static void showAlert(std::string_view title, std::string_view message, std::optional<std::string_view> cancelBt);
  // The controller presents (animated) an image picker on the camera / the photo
  // library, with itself as the picker's delegate when it is an ImagePickerDelegate.
  // Nothing happens for a null controller or a source the device does not offer.
  static void selectImageFromCamera(const std::shared_ptr<ui::ViewController>& controller);
  static void selectImageFromPhotoLibrary(const std::shared_ptr<ui::ViewController>& controller);

  // --- Files, defaults, device (AppUtils+Files.cpp) -------------------------------

  static base::Value getLocalVersion();  // "CFBundleVersion" of the bundle
  // YES when the path exists or could be made (with its parents).
  static bool createPathWithFilePath(const std::filesystem::path& path);
  // Documents/<folder>/<fileName>, the folder made first.
  static std::filesystem::path creatFilePathAndName(std::string_view folder, std::string_view fileName);
  static void UserDefaultStrIn(std::string_view key, const base::Value& value);
  static void UserDefaultBoolIn(std::string_view key, bool value);
  static std::optional<std::string> UserDefaultStrOut(std::string_view key);
  static bool UserDefaultBoolOut(std::string_view key);
  // "XX:XX:XX:XX:XX:XX" of the interface "en0", or "if_nametoindex failure".
  static std::string getMacAddress();
  // The device's identifier (the vendor id from system version 7 on, else the
  // hardware address) followed by getCurrentDateToStr().
  static std::string getRanUniqueID();
};
