#pragma once

#include "AppCore/DataUtils.hpp"
#include "Platform/base/Environment.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/Device.hpp"
#include "Platform/ui/Screen.hpp"
#include "tests/Platform/base/TempHome.hpp"

#include <gtest/gtest.h>

namespace appcore::test {

/// Mock time, a fresh app home with empty user defaults, an empty temporary store, the
/// zh_CN / Asia/Shanghai device and the default 320 × 568 screen.
class AppCoreTest : public testing::Test {
 protected:
  AppCoreTest() {
    base::Environment::setLocale("zh_CN");
    base::Environment::setTimeZone("Asia/Shanghai");
  }

  base::test::TaskEnvironment env_;
  base::test::TempHome home_;
};

// Instants in Asia/Shanghai (UTC+8).
constexpr double kJune1st2024Noon = 1717214400;  // 2024-06-01 12:00:00, a Saturday

}  // namespace appcore::test
