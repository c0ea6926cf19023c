#include "App/AppScenes.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/kit/WebScriptHandlers.hpp"

#include <gtest/gtest.h>

namespace {

// The product detail's chart pages draw only through the handlers the app registers with
// its scenes.
TEST(ChartScenesTest, TheChartPagesLoadHasANativeHandler) {
  base::test::TaskEnvironment env;
  registerAppScenes();
  for (const char* page : {"line.html", "columnss.html", "maintaince.html"}) {
    EXPECT_TRUE(ui::WebScriptHandlers::find(page, "load")) << page;
  }
}

}  // namespace
