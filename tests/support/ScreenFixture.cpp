/*
 * Builds the app a screen test runs in and plays its server. The constructor puts the scripted
 * transport and the device settings in place before the window and the delegate exist, then runs
 * the loop until nothing is due. A test pushes a screen, which may start requests; reply() finds
 * one by its behavior, answers it and runs the loop again, so the test can check the result
 * straight after. sent() and field() read back what was asked, and picture() compares what is
 * drawn. Both destructors end open requests while env_ can still run their handlers.
 */
#include "tests/support/ScreenFixture.hpp"

#include "AppCore/DataUtils.hpp"
#include "AppCore/HttpManager.hpp"
#include "Platform/base/Environment.hpp"
#include "Platform/kit/KitTransport.hpp"
#include "Platform/kit/ProgressOverlay.hpp"
#include "Platform/ui/Application.hpp"
#include "tests/support/ReferencePicture.hpp"

#include <filesystem>

namespace appcore::test {

ScreenTest::ScreenTest() {
  base::Environment::setLocale("zh_CN");
  base::Environment::setTimeZone("Asia/Shanghai");
  HttpManager::shareManager()->setTransport(transport_);
  DataUtils::setNetworkStatus(true);  // the network is up
  window_ = ui::Window::create();
  nav_ = ui::NavigationController::create(ui::ViewController::create());
  window_->setRootViewController(nav_);
  appDelegate_ = AppDelegate::create();
  appDelegate_->setWindow(window_);
  ui::Application::sharedApplication()->setDelegate(appDelegate_);
  window_->makeKeyAndVisible();
  driver_ = std::make_unique<ui::test::AppDriver>(window_);
  env_.runUntilIdle();
}

ScreenTest::~ScreenTest() {
  // A pending transfer's handlers hold its request, which holds the transport: requests a
  // test left unanswered are cancelled while the run loop still runs their handlers, or
  // the two keep each other alive.
  if (transport_) {
    // pendingIds() returns its own list, so cancelling inside the loop does not disturb the
    // iteration.
    for (auto id : transport_->pendingIds()) { transport_->cancel(id); }
  }
  env_.runUntilIdle();
}

void ScreenTest::push(std::shared_ptr<ui::ViewController> screen) {
  nav_->pushViewController(screen, /*animated=*/false);
  env_.runUntilIdle();
}

base::Value ScreenTest::ok(base::Value data) {
  return base::Value::dictionary({{"status", 1}, {"msg", "成功"}, {"data", std::move(data)}});
}

base::Value ScreenTest::failed(const std::string& message) {
  return base::Value::dictionary({{"status", 0}, {"msg", message}});
}

::testing::AssertionResult ScreenTest::reply(std::string_view behavior, const base::Value& body) {
  auto id = transport_->findPending("behavior=" + std::string(behavior));
  if (!id) { return ::testing::AssertionFailure() << "no pending " << behavior; }
  transport_->replyJson(*id, body);
  env_.runUntilIdle();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScreenTest::replyOk(std::string_view behavior, const base::Value& data) {
  return reply(behavior, ok(data));
}

::testing::AssertionResult ScreenTest::replyFail(std::string_view behavior, const std::string& message) {
  return reply(behavior, failed(message));
}

// Looks through everything started, answered or not, unlike reply(), which takes pending requests
// only. The name is matched as part of the URL, so "get" also finds "behavior=getList".
std::vector<net::FormFields> ScreenTest::sent(std::string_view behavior) const {
  std::vector<net::FormFields> found;
  for (const auto& started : transport_->started()) {
    if (started.request.url.find("behavior=" + std::string(behavior)) != std::string::npos) {
      found.push_back(net::test::ScriptedTransport::formFields(started.request));
    }
  }
  return found;
}

std::string ScreenTest::field(const net::FormFields& fields, std::string_view name) {
  for (const auto& each : fields) {
    if (each.name == name) { return each.value; }
  }
  return "(none)";
}

std::string ScreenTest::overlayText(const std::shared_ptr<ui::View>& view) {
  for (const auto& overlay : ui::ProgressOverlay::allForView(*view)) {
    if (overlay->isShowing()) { return overlay->labelText(); }
  }
  return "";
}

namespace {

std::filesystem::path pictureDir() {
  // Found from the running binary, so the folder does not depend on the directory the test is
  // started from.
  auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "screenshots";
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace

void ScreenTest::picture(const std::string& name) {
  env_.runUntilIdle();
  // A failed assertion leaves only this function: the test body goes on after the call.
  ASSERT_TRUE(driver().writeScreenshot(pictureDir() / name));
}

void ScreenTest::picture(ui::View& view, const std::string& name) {
  env_.runUntilIdle();
  ASSERT_TRUE(ui::test::writePicture(view, pictureDir() / name));
}

ScreenWithImagesTest::ScreenWithImagesTest() {
  ui::kit::setDefaultTransportForTesting(images_);
}

ScreenWithImagesTest::~ScreenWithImagesTest() {
  for (const auto& transport : {transport_, images_}) {
    for (auto id : transport->pendingIds()) { transport->fail(id, base::Error{-1, "test over"}); }
  }
  // fail() only posts the completion; without this turn of the loop the handlers would not run
  // before the default transport is taken away.
  env_.runUntilIdle();
  ui::kit::setDefaultTransportForTesting(nullptr);
}

}  // namespace appcore::test
