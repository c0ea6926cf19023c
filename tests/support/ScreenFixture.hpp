#pragma once

#include "AppCore/AppDelegate.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Platform/ui/Window.hpp"
#include "tests/Platform/base/TempHome.hpp"
#include "tests/support/AppDriver.hpp"
#include "tests/support/ScriptedTransport.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace appcore::test {

/// What a screen test stands on, as the app's launch leaves it: mock time (first, so it
/// resets every singleton at the end), a fresh app home, the zh_CN / Asia/Shanghai
/// device, the network up, a shown key window held by the app delegate with a navigation controller as
/// its root, a scripted transport as the server client's transport (no request leaves
/// the process; the test answers each one), and a driver on the window.
class ScreenTest : public testing::Test {
 protected:
  ScreenTest();
  ~ScreenTest() override;

  // Pushes the screen (not animated) onto the navigation controller and runs what that
  // makes due now, so the screen has loaded and appeared.
  void push(std::shared_ptr<ui::ViewController> screen);

  ui::test::AppDriver& driver() { return *driver_; }
  ui::test::UiDriver& ui() { return driver_->ui(); }
  std::shared_ptr<ui::ViewController> top() const { return nav_->topViewController(); }

  // Server replies: {"status": 1, "msg": "成功", "data": data} and {"status": 0, "msg": message}.
  static base::Value ok(base::Value data);
  static base::Value failed(const std::string& message);
  // Answers the oldest pending request to `behavior` and runs what that makes due; a
  // failure when none is pending.
  ::testing::AssertionResult reply(std::string_view behavior, const base::Value& body);
  ::testing::AssertionResult replyOk(std::string_view behavior, const base::Value& data = "");
  ::testing::AssertionResult replyFail(std::string_view behavior, const std::string& message);
  // The requests sent to `behavior`, oldest first, as their form fields.
  std::vector<net::FormFields> sent(std::string_view behavior) const;
  // The value of a form field, "(none)" when it was not sent.
  static std::string field(const net::FormFields& fields, std::string_view name);
  // The text of the overlay showing in the view ("" for none).
  static std::string overlayText(const std::shared_ptr<ui::View>& view);
  // Writes the window to <test binary dir>/screenshots/<name> and compares it with its
  // reference picture (tests/support/ReferencePicture.hpp).
  void picture(const std::string& name);
  // The same for one view alone.
  void picture(ui::View& view, const std::string& name);

  base::test::TaskEnvironment env_;
  base::test::TempHome home_;
  std::shared_ptr<net::test::ScriptedTransport> transport_ = net::test::ScriptedTransport::create();
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ui::NavigationController> nav_;
  std::shared_ptr<AppDelegate> appDelegate_;
  std::unique_ptr<ui::test::AppDriver> driver_;
};

/// The chat screen as a screen under test opens it (through `openers().chat`): it keeps
/// whom it chats with, for the test to read.
class ChatScreenRecorder : public ui::ViewController {
 public:
  static std::shared_ptr<ChatScreenRecorder> create(std::string chatter, bool isGroup) {
    auto screen = std::shared_ptr<ChatScreenRecorder>(new ChatScreenRecorder());
    screen->chatter = std::move(chatter);
    screen->isGroup = isGroup;
    return screen;
  }
  std::string chatter;
  bool isGroup = false;

 protected:
  ChatScreenRecorder() = default;
};

/// A screen test whose pictures load through a second scripted transport (`images_`, the
/// kit's default), so no picture leaves the process. Requests either transport still has
/// pending at the end fail, so that they and what they hold go with the test.
class ScreenWithImagesTest : public ScreenTest {
 protected:
  ScreenWithImagesTest();
  ~ScreenWithImagesTest() override;

  std::shared_ptr<net::test::ScriptedTransport> images_ = net::test::ScriptedTransport::create();
};

}  // namespace appcore::test
