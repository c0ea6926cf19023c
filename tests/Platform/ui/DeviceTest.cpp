/*
 * Checks the simulated phone: screen geometry, device identity, proximity sensor, pasteboard and
 * the edit menu. These are reached through shared objects, so a change made through one pointer is
 * seen by whoever asks next. The menu test adds a cell inside a screen view, where the cell takes
 * the focus and the screen answers the action by name.
 */
#include "Platform/ui/Device.hpp"

#include "Platform/base/NotificationCenter.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/MenuController.hpp"
#include "Platform/ui/Pasteboard.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/View.hpp"
#include "tests/support/AppDriver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

class DeviceTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
};

TEST_F(DeviceTest, ScreenIsAnIPhone5UnlessSet) {
  auto screen = Screen::mainScreen();
  EXPECT_EQ(screen->bounds(), Rect(0, 0, 320, 568));
  EXPECT_EQ(screen->scale(), 2);
  EXPECT_EQ(screen->currentModeSize(), (Size{640, 1136}));
  // A strip of 20 points at the top is taken off the full height: 568 - 20 = 548.
  EXPECT_EQ(screen->applicationFrame(), Rect(0, 20, 320, 548));
  screen->setSize({320, 480});
  // The keyboard reads the same screen size, so resizing the screen must reach it too.
  EXPECT_EQ(Keyboard::screenSize(), (Size{320, 480}));
  // A zero width makes the whole size invalid, so the height of 100 is not taken over either.
  screen->setSize({0, 100});  // ignored
  EXPECT_EQ(screen->bounds().height(), 480);
}

TEST_F(DeviceTest, SystemVersionAndVendorId) {
  auto device = Device::currentDevice();
  EXPECT_EQ(device->systemVersion(), "8.4");
  device->setSystemVersion("7.1.2");
  EXPECT_EQ(device->systemVersion(), "7.1.2");
  // The text form of a UUID has 32 hex digits and 4 hyphens.
  EXPECT_EQ(device->identifierForVendor().size(), 36u);
  EXPECT_EQ(device->identifierForVendor(), Device::currentDevice()->identifierForVendor());
}

TEST_F(DeviceTest, ProximityStateChangesArePostedWhileMonitoring) {
  auto device = Device::currentDevice();
  std::vector<bool> states;
  auto token = base::NotificationCenter::defaultCenter().addObserverForName(
      std::string(Device::kProximityStateDidChangeNotification), [&](const base::Notification& n) {
        // Observers can rely on the sender being the shared device, and on the new state being
        // readable from it by the time the notification arrives.
        EXPECT_EQ(n.sender, device);
        states.push_back(device->proximityState());
      });
  device->setProximityStateForTesting(true);  // monitoring off: nothing
  EXPECT_TRUE(states.empty());
  device->setProximityMonitoringEnabled(true);
  EXPECT_TRUE(device->isProximityMonitoringEnabled());
  device->setProximityStateForTesting(true);
  device->setProximityStateForTesting(false);
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
  device->setProximitySupportedForTesting(false);
  // Monitoring was still on from before; asking for it without a sensor leaves it off.
  device->setProximityMonitoringEnabled(true);
  EXPECT_FALSE(device->isProximityMonitoringEnabled());  // no sensor: refused
}

TEST_F(DeviceTest, PasteboardHoldsText) {
  auto board = Pasteboard::generalPasteboard();
  EXPECT_FALSE(board->string());
  board->setString("复制的文字");
  EXPECT_EQ(board->string(), "复制的文字");
  EXPECT_EQ(board->changeCount(), 1);
}

// A chat cell that takes the focus and answers the menu's actions by name.
class Cell : public View {
 public:
  static std::shared_ptr<Cell> create() {
    auto cell = std::shared_ptr<Cell>(new Cell);
    return cell;
  }
  // The cell must agree to take the focus, or becomeFirstResponder fails and the menu test stops
  // there.
  bool canBecomeFirstResponder() override { return true; }

 private:
  Cell() : View(Rect(0, 0, 320, 60)) {}
};

class ChatScreen : public View {
 public:
  static std::shared_ptr<ChatScreen> create(std::vector<std::string>* log) {
    auto s = std::shared_ptr<ChatScreen>(new ChatScreen);
    // Registering the name is what makes the screen a taker for the action. The delete action has
    // no such handler, so its menu item stays out of sight.
    s->answer("copyMenuAction:", [log](const base::Value&) { log->push_back("copy"); });
    return s;
  }

 private:
  ChatScreen() : View(Rect(0, 0, 320, 568)) {}
};

TEST_F(DeviceTest, MenuActionsTravelTheResponderChain) {
  std::vector<std::string> log;
  auto screen = ChatScreen::create(&log);
  auto cell = Cell::create();
  screen->addSubview(cell);
  ASSERT_TRUE(cell->becomeFirstResponder());
  auto menu = MenuController::sharedMenuController();
  menu->setMenuItems({{"复制", "copyMenuAction:"}, {"删除", "deleteMenuAction:"}});
  menu->setTargetRect(Rect(10, 10, 100, 40), cell);
  // The items are filtered by asking the chain that starts at the target view. The cell answers
  // neither action, but its parent screen answers the copy one.
  EXPECT_EQ(menu->visibleMenuItems(), (std::vector<MenuItem>{{"复制", "copyMenuAction:"}}));  // nobody deletes
  menu->setMenuVisible(true, /*animated=*/true);
  EXPECT_TRUE(menu->isMenuVisible());
  EXPECT_FALSE(menu->performItem("删除"));
  // Performing an answered item runs the handler and also closes the menu.
  EXPECT_TRUE(menu->performItem("复制"));
  EXPECT_EQ(log, std::vector<std::string>{"copy"});
  EXPECT_FALSE(menu->isMenuVisible());
}

}  // namespace
}  // namespace ui
