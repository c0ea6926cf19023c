/*
 * Tests native handlers that stand in for a page's script functions. A script string is split into
 * a function name and a JSON array of arguments; if the loaded resource page has a handler for
 * that name, the handler may return a drawing, which the web view shows on a canvas over the page.
 * The first test checks the parsing alone with a table. The others load real files from a
 * temporary resource folder, evaluate scripts and look at the recorded calls, the canvas and the
 * rendered pixels.
 */
#include "Platform/kit/WebScriptHandlers.hpp"

#include "Platform/base/Bundle.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/kit/WebScriptCanvas.hpp"
#include "Platform/kit/WebView.hpp"
#include "Platform/ui/Renderer.hpp"
#include "tests/Platform/base/TempHome.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ui {
namespace {

// One row of the parsing table. The name and the arguments are judged separately, so a row may
// have a name and still no arguments.
struct ParseCase {
  const char* script;
  const char* function;   // "" when the script is no call
  const char* arguments;  // the JSON array, "" when it does not parse
};

TEST(WebScriptCallTest, ArgumentsAreReadAsOneJsonArray) {
  // The name is read even when the rest is broken: `load([1]` lacks its closing bracket, yet
  // `calledName` gives `load` while `parseCall` gives nothing. In `load(["a) ;"]);` the bracket
  // and semicolon belong to a string and must not end the call. A call without arguments is a
  // valid empty array, unlike `load(undefined);`, which is not JSON. A name cannot start with a
  // digit.
  const ParseCase cases[] = {
      {"load([\n  \"2015-05-01\"\n],[\n  \"30.40\"\n]);", "load", R"([["2015-05-01"],["30.40"]])"},
      {"  load ( [] , 2 ) ;  ", "load", "[[],2]"},
      {"load();", "load", "[]"},
      {"load([\"a) ;\"]);", "load", R"([["a) ;"]])"},
      {"load([1,);", "load", ""},
      {"load([1]", "load", ""},
      {"load(undefined);", "load", ""},
      {"document.title", "", ""},
      {"1load([1]);", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(WebScriptHandlers::calledName(c.script), c.function);
    auto call = WebScriptHandlers::parseCall(c.script);
    // An empty column means that the call must not parse, so there is nothing further to compare
    // in this row.
    if (std::string(c.arguments).empty()) {
      EXPECT_FALSE(call.has_value());
      continue;
    }
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->function, c.function);
    EXPECT_EQ(call->arguments.toJson(), c.arguments);
  }
}

/// A resource page with a native `load` that fills the page red, on a web view.
class WebScriptHandlersTest : public testing::Test {
 protected:
  // Failures are reported with EXPECT because the fatal ASSERT macros return from the function and
  // cannot be used in a constructor.
  WebScriptHandlersTest() {
    resources_ = home_.dir() / "Resources";
    EXPECT_TRUE(base::Files::writeAtomically(resources_ / "charts" / "line.html", "<title>line</title>").ok());
    EXPECT_TRUE(base::Files::writeAtomically(resources_ / "other.html", "<title>other</title>").ok());
    base::Bundle::setResourceRoot(resources_);
    // The page is named by its path below the resource root, not by its URL. A handler belongs to
    // that page and function together.
    WebScriptHandlers::registerHandler("charts/line.html", "load",
                                       [this](const base::Value& arguments) -> std::optional<WebScriptDrawing> {
                                         calls_.push_back(arguments);
                                         // The arguments are recorded before this check, so
                                         // `load()` counts as a call although it yields no
                                         // drawing.
                                         if (arguments.size() == 0) { return std::nullopt; }
                                         WebScriptDrawing drawing;
                                         drawing.text = arguments.toJson();
                                         // Captures nothing, so the drawing can be painted long
                                         // after the handler has returned.
                                         drawing.draw = [](cairo_t* cr, Size size) {
                                           cairo_set_source_rgb(cr, 1, 0, 0);
                                           cairo_rectangle(cr, 0, 0, size.width, size.height);
                                           cairo_fill(cr);
                                         };
                                         return drawing;
                                       });
  }
  // The resource root is shared by the whole process, so it is cleared for the tests that follow.
  ~WebScriptHandlersTest() override { base::Bundle::setResourceRoot({}); }

  void open(const std::string& page) {
    web_->loadRequest(WebRequest::get(WebRequest::fileUrl(resources_ / page)));
    // Loading goes on after `loadRequest` has returned; the run loop has to be drained before
    // scripts are evaluated against the new page.
    env_.runUntilIdle();
    ASSERT_FALSE(web_->isLoading());
  }
  // The page's centre as rendered, red where the handler drew.
  bool drawnRed() {
    auto image = Renderer::render(*web_, 1);
    // The view is 200 by 100 and rendered at scale 1, so this is the pixel at (100, 50).
    Color c = image->pixelAt(image->pixelWidth() / 2, image->pixelHeight() / 2);
    return c.r > 0.9 && c.g < 0.1 && c.b < 0.1;
  }

  base::test::TaskEnvironment env_;
  base::test::TempHome home_;
  std::filesystem::path resources_;
  std::shared_ptr<WebView> web_ = WebView::create(Rect(0, 0, 200, 100));
  std::vector<base::Value> calls_;
};

TEST_F(WebScriptHandlersTest, AHandledCallIsRecordedAndDrawnOverThePageUntilTheNextPage) {
  open("charts/line.html");
  EXPECT_EQ(web_->resourcePage(), "charts/line.html");
  EXPECT_TRUE(web_->scriptCanvas()->isHidden());
  const std::string script = "load([\n  \"a\"\n],[\n  1.5\n]);";
  // A handled call still answers an empty string; its effect is seen only in the recorded
  // arguments and on the canvas.
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString(script), "");
  EXPECT_EQ(web_->evaluatedScripts(), std::vector<std::string>{script});
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].toJson(), R"([["a"],[1.5]])");
  EXPECT_FALSE(web_->scriptCanvas()->isHidden());
  // The canvas takes the drawing's text as its accessibility label. The handler sets that text to
  // the arguments in compact JSON, so the line breaks of the script are gone.
  EXPECT_EQ(web_->scriptCanvas()->accessibilityLabel(), R"([["a"],[1.5]])");
  EXPECT_TRUE(drawnRed());

  open("charts/line.html");  // a fresh page has drawn nothing yet
  EXPECT_TRUE(web_->scriptCanvas()->isHidden());
  EXPECT_FALSE(drawnRed());
}

TEST_F(WebScriptHandlersTest, BrokenCallsAreRecordedAndDrawNothingNew) {
  open("charts/line.html");
  // Puts a good drawing in place first, so that the loop can tell "unchanged" from "never drawn".
  web_->stringByEvaluatingJavaScriptFromString("load([1]);");
  ASSERT_TRUE(drawnRed());
  const std::string broken[] = {"load([1,);", "load([1]", "load(nonsense);", "load();"};
  for (const auto& script : broken) {
    SCOPED_TRACE(script);
    web_->stringByEvaluatingJavaScriptFromString(script);
    EXPECT_EQ(web_->evaluatedScripts().back(), script);
    EXPECT_EQ(web_->scriptCanvas()->accessibilityLabel(), "[[1]]");  // the last good drawing stays
  }
  // Only the empty call parsed; the handler answered nothing for it.
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[1].toJson(), "[]");
}

TEST_F(WebScriptHandlersTest, OtherPagesAndFunctionsAreAsBefore) {
  open("other.html");
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString("load([1]);"), "");
  open("charts/line.html");
  web_->stringByEvaluatingJavaScriptFromString("draw([1]);");
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString("document.title"), "line");
  // A page given as a string has no resource path, so the handler registered for the chart page
  // does not apply to it.
  web_->loadHTMLString("<title>inline</title>");
  env_.runUntilIdle();
  web_->stringByEvaluatingJavaScriptFromString("load([1]);");
  EXPECT_TRUE(calls_.empty());
  EXPECT_TRUE(web_->scriptCanvas()->isHidden());
  // The three are the two `load` calls and the `draw` call. The title query is answered but not
  // recorded, and the list is kept across page loads.
  EXPECT_EQ(web_->evaluatedScripts().size(), 3u);
}

}  // namespace
}  // namespace ui
