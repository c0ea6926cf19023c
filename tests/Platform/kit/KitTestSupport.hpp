#pragma once

#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Platform/ui/Window.hpp"
#include "tests/support/AppDriver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace ui::test {

// Where the pictures tests write for people to look at: $VRQ_SCREENSHOT_DIR, else the
// test's temp dir.
inline std::filesystem::path screenshotPath(const std::string& name) {
  const char* dir = std::getenv("VRQ_SCREENSHOT_DIR");
  return std::filesystem::path(dir ? dir : testing::TempDir()) / name;
}

// A picture of one colour as a PNG file's bytes, as a server would send it.
inline std::string pngOf(const Color& color, double width = 8, double height = 6) {
  return Image::withColor(color, {width, height})->pngData();
}

inline ::testing::AssertionResult sameColor(const Color& actual, const Color& expected, double tolerance = 0.02) {
  double d = std::max({std::abs(actual.r - expected.r), std::abs(actual.g - expected.g),
                       std::abs(actual.b - expected.b), std::abs(actual.a - expected.a)});
  if (d <= tolerance) { return ::testing::AssertionSuccess(); }
  return ::testing::AssertionFailure() << "got rgba(" << actual.r << ", " << actual.g << ", " << actual.b << ", "
                                       << actual.a << "), want rgba(" << expected.r << ", " << expected.g << ", "
                                       << expected.b << ", " << expected.a << ")";
}

/// A shown window with a plain root screen and an AppDriver on it, for widget tests.
/// Declare it after the test's TaskEnvironment, which resets the UI singletons.
struct WindowFixture {
  WindowFixture() {
    window = Window::create();
    root = ViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    driver = std::make_unique<AppDriver>(window);
  }

  std::shared_ptr<Window> window;
  std::shared_ptr<ViewController> root;
  std::unique_ptr<AppDriver> driver;
};

}  // namespace ui::test
