#pragma once

#include "Platform/ui/AttributedString.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Image.hpp"

#include <map>
#include <optional>

namespace ui {

/// A distance to move something by, as the original's offsets: right and down.
struct Offset {
  double horizontal = 0;
  double vertical = 0;

  friend bool operator==(const Offset&, const Offset&) = default;
};

// What every navigation bar shows unless the bar sets its own (the default bar metrics
// only; the app never uses the landscape ones).
struct NavigationBarAppearance {
  ImagePtr backgroundImage;
  ImagePtr shadowImage;
  std::optional<TextAttributes> titleTextAttributes;
  std::optional<Color> tintColor;
  std::optional<Color> barTintColor;
};

struct TabBarAppearance {
  ImagePtr backgroundImage;
  ImagePtr selectionIndicatorImage;
  std::optional<Color> tintColor;
  std::optional<Color> barTintColor;
};

// Keys are ControlState values (normal, selected...).
struct TabBarItemAppearance {
  std::map<unsigned, TextAttributes> titleTextAttributes;
};

struct SearchBarAppearance {
  ImagePtr backgroundImage;
};

struct BarButtonItemAppearance {
  std::map<unsigned, ImagePtr> backButtonBackgroundImage;  // by ControlState, default metrics
  std::optional<Offset> backButtonTitlePositionAdjustment;
  std::map<unsigned, TextAttributes> titleTextAttributes;  // by ControlState
  std::optional<Color> tintColor;
};

/// The appearance registry: process-wide defaults for the bars and their items, set at
/// launch (the original's appearance proxies) and read by every bar when it draws, so
/// the order of setting and making bars does not matter. A value set on a bar itself
/// wins over these. Main thread only.
class Appearance {
 public:
  Appearance() = delete;

  static NavigationBarAppearance& navigationBar();
  static TabBarAppearance& tabBar();
  static TabBarItemAppearance& tabBarItem();
  static SearchBarAppearance& searchBar();
  static BarButtonItemAppearance& barButtonItem();

  // Forgets everything set.
  static void resetForTesting();
};

}  // namespace ui
