#pragma once

#include "AppCore/BaseController.hpp"
#include "Catalogue/PriceChartHandlers.hpp"
#include "Platform/kit/WebScriptCanvas.hpp"
#include "Platform/kit/WebScriptHandlers.hpp"
#include "Platform/kit/WebView.hpp"
#include "Platform/ui/Renderer.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/Window.hpp"
#include "Widgets/WQSegmentCtr.hpp"
#include "tests/support/ReferencePicture.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace catalogue::test {

/// A chart page as the product detail holds it: the only page of a segment container in a
/// pushed screen, with the chart handlers registered as the app's assembly registers them.
class PriceChartTest : public appcore::test::ScreenTest {
 protected:
  PriceChartTest() {
    ui::WebScriptHandlers::registerHandler("line.html", "load", &PriceChartHandlers::lineChart);
    ui::WebScriptHandlers::registerHandler("columnss.html", "load", &PriceChartHandlers::columnChart);
    ui::WebScriptHandlers::registerHandler("maintaince.html", "load", &PriceChartHandlers::maintainChart);
  }

  // Screen and window `width` × `height` points (before hosting).
  void useScreen(double width, double height) {
    ui::Screen::mainScreen()->setSize({width, height});
    window_->setFrame(ui::Rect(0, 0, width, height));
    nav_->view()->setFrame(window_->bounds());
  }

  // Hosts the page; the container lays it out (UIInitWithFrame) at once and asks it to
  // load (subReloadData) 0.1 s later.
  void host(const std::shared_ptr<BaseController>& page, const std::string& title = "价格") {
    screen_ = BaseController::create();
    push(screen_);
    const ui::Rect bounds = ui::Screen::mainScreen()->bounds();
    segment_ = WQSegmentCtr::subInitWithFrame(ui::Rect(0, 0, bounds.width(), bounds.height() - 64), {title}, {page}, 2);
    screen_->view()->addSubview(segment_->view());
    env_.runUntilIdle();
  }

  static std::string lastScript(const ui::WebView& chart) {
    return chart.evaluatedScripts().empty() ? "" : chart.evaluatedScripts().back();
  }

  // The form fields of a request, by name.
  std::map<std::string, std::string> fieldsOf(net::TransferId id) const {
    std::map<std::string, std::string> out;
    for (const auto& f : net::test::ScriptedTransport::formFields(*transport_->request(id))) { out[f.name] = f.value; }
    return out;
  }

  // Where the pictures of the pages go: "screenshots/" beside the test program.
  static std::filesystem::path shotPath(const std::string& name) {
    std::error_code error;
    auto dir = std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "screenshots";
    std::filesystem::create_directories(dir, error);
    return dir / name;
  }
  void shoot(const std::string& name) { ASSERT_TRUE(ui::test::writePicture(*window_, shotPath(name))); }

  std::shared_ptr<BaseController> screen_;
  std::shared_ptr<WQSegmentCtr> segment_;
};

}  // namespace catalogue::test
