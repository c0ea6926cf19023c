#include "AppCore/ThemeManager.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/DataUtils.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Screen.hpp"

#include <array>

namespace {

constexpr std::string_view kThemeFolder = "ThemeResource";
constexpr std::string_view kColorTable = "config.plist";
// The themes the app knows; the first is the one used when none is stored.
constexpr std::array<std::string_view, 3> kThemeNames = {"default", "black", "red"};

// "name.png" -> "name@2x.png"; a name without extension gets the suffix at its end.
std::filesystem::path retinaSibling(const std::filesystem::path& path) {
  std::filesystem::path sibling = path;
  sibling.replace_filename(path.stem().string() + "@2x" + path.extension().string());
  return sibling;
}

// The name is joined to the resource path, and the stored one comes from a file the
// user can edit: a separator or ".." would read files outside the theme folder.
bool isThemeName(std::string_view name) {
  return !name.empty() && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

}  // namespace

ThemeManager& ThemeManager::sharedManager() {
  // A function-local static is made once even when two threads ask at the same time.
  static ThemeManager manager;
  return manager;
}

ThemeManager::ThemeManager() {
  initCurrentTheme();
}

void ThemeManager::initCurrentTheme() {
  base::Value stored = DataUtils::dataForKey(kCurrentThemeKey);
  std::string name = stored.text();
  if (!isThemeName(name)) { name = std::string(kThemeNames.front()); }
  setThemeName(std::move(name));
}

void ThemeManager::setThemeName(std::string name) {
  themeName_ = std::move(name);
  themePath_ = base::Bundle::resourcePath() / kThemeFolder / themeName_;
}

void ThemeManager::changeThemeName(std::string_view name) {
  base::assertMainThread();
  if (!isThemeName(name) || name == themeName_) { return; }
  DataUtils::setData(base::Value(std::string(name)), kCurrentThemeKey);
  setThemeName(std::string(name));
}

void ThemeManager::downloadTheme(const base::Value& anything) {
  (void)anything;
}

std::filesystem::path ThemeManager::getImagePath(std::string_view fileName) const {
  return themePath_ / fileName;
}

ui::ImagePtr ThemeManager::getImage(std::string_view fileName) const {
  if (fileName.empty()) { return nullptr; }
  std::filesystem::path path = getImagePath(fileName);
  if (ui::Screen::mainScreen()->scale() >= 2) {
    std::filesystem::path retina = retinaSibling(path);
    if (base::Files::exists(retina)) {
      auto image = ui::Image::fromFile(retina);
      return image.ok() ? image.value() : nullptr;
    }
  }
  if (!base::Files::exists(path)) { return nullptr; }
  auto image = ui::Image::fromFile(path);
  return image.ok() ? image.value() : nullptr;
}

std::optional<ui::Color> ThemeManager::colorForKey(std::string_view key) const {
  auto table = base::Bundle::readPropertyList(themePath_ / kColorTable);
  if (!table.ok() || !table.value().isDictionary()) { return std::nullopt; }
  base::Value value = table.value().get(key);
  if (value.isNil()) { return std::nullopt; }
  // A value of another type is as malformed as a bad text, and a bad text gives white.
  return AppUtils::colorWithHexString(value.text());
}

void ThemeManager::resetForTesting() {
  sharedManager().initCurrentTheme();
}
