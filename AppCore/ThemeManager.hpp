#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Image.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

/// Serves the current theme: a folder "ThemeResource/<name>" of the app's resources
/// holding a colour table ("config.plist": key -> hexadecimal colour text) and images.
/// The name is remembered in the user defaults under "APPConfigKeyCurrentTheme" and
/// read once, when the shared manager is first used. Main thread only after creation.
class ThemeManager {
 public:
  static constexpr std::string_view kCurrentThemeKey = "APPConfigKeyCurrentTheme";
  static constexpr std::string_view kDefaultThemeName = "default";

  // Made once, on first use, whatever thread asks first.
  static ThemeManager& sharedManager();

  const std::string& themeName() const { return themeName_; }
  // <resources>/ThemeResource/<themeName>.
  const std::filesystem::path& themePath() const { return themePath_; }
  const std::string& currentThemeName() const { return themeName_; }

  // Stores a name that differs from the current one and switches to its folder; an
  // empty name, or one holding a path separator or "..", is ignored (a stored one of
  // those reads as the default theme). Views already built keep the colours they took.
  void changeThemeName(std::string_view name);
  // Themes ship with the app; nothing is ever downloaded.
  void downloadTheme(const base::Value& anything);

  std::filesystem::path getImagePath(std::string_view fileName) const;
  // The theme's image file, read now. On a 2x screen the file's "@2x" sibling is
  // preferred when there is one, as the device's own image loading does. Null when
  // neither exists or it does not decode.
  ui::ImagePtr getImage(std::string_view fileName) const;
  // The colour under `key` in the theme's colour table, read from the file at every
  // call (so an edited table shows at once). Nothing when the file, its dictionary or
  // the key is missing; a value that is not six hexadecimal digits (or not a text)
  // gives white.
  std::optional<ui::Color> colorForKey(std::string_view key) const;

  // Reads the stored theme name again, as a relaunch does.
  static void resetForTesting();

 private:
  ThemeManager();
  ThemeManager(const ThemeManager&) = delete;
  ThemeManager& operator=(const ThemeManager&) = delete;

  void initCurrentTheme();
  void setThemeName(std::string name);

  std::string themeName_;
  std::filesystem::path themePath_;
};
