/*
 * Checks the settings screen: its two rows, the image cache size with its clearing, and the
 * logout. The size is read from real files in the shared cache folder two seconds after opening.
 * Logout runs in stages that the tests step through: the session ends at once, the chat service
 * answers, the server is told, the stored ids are removed, and a second later a new main screen
 * takes over. The fixture has to supply a chat service and a main screen before settings is
 * pushed, as logout uses both.
 */
#include "Account/RVSettingViewController.hpp"

#include "Account/RVAccountAndSafeCtr.hpp"
#include "AppCore/DataUtils.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/kit/ImageDiskCache.hpp"
#include "Platform/sdk/ChatHub.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "tests/Account/MineTabFixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace account::test {
namespace {

using base::Value;

/// Settings pushed on the mine tab's stack of a signed-in user whose app has a chat
/// service on an in-process hub.
class RVSettingViewControllerTest : public MineTabTest {
 protected:
  // hub_ is initialised before this body, so it can be connected here.
  RVSettingViewControllerTest() {
    appDelegate_->setChatService(sdk::ChatService::create(hub_->connect(), home_.dir() / "chat"));
    appDelegate_->showMainCtr();  // a main screen to be replaced
    // Puts the test's own stack back into the window after showMainCtr, so that the logout test
    // can see the root change to a new main tab.
    window_->setRootViewController(nav_);
    // Stores a city under keys that end in the user's id, which the logout test later expects to
    // survive.
    SessionStore::current().setCity("长沙", "430100");
    settings_ = RVSettingViewController::create();
    push(settings_);
  }

  // Writes `bytes` bytes into the shared image cache's folder at `relative`.
  static void cacheFile(const std::filesystem::path& relative, size_t bytes) {
    const auto path = ui::ImageDiskCache::shared()->diskCachePath() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
  }
  // The label may not exist yet; the placeholder then makes a failed comparison tell a missing row
  // from an empty text.
  std::string sizeText() const { return settings_->sizeLabel() ? settings_->sizeLabel()->text() : "<no row>"; }

  std::shared_ptr<sdk::ChatHub> hub_ = sdk::ChatHub::create();
  std::shared_ptr<RVSettingViewController> settings_;
};

// Both sections hold one row each. The identifier ends in the row and then the section, so the
// second cell is 01 and not 10.
TEST_F(RVSettingViewControllerTest, TwoRowsWithTheirIdentifiersAboveTheLogoutButton) {
  EXPECT_EQ(settings_->title(), "设置");
  auto& table = *settings_->setTab();
  EXPECT_EQ(table.frame(), ui::Rect(0, 20, 320, 499));
  ASSERT_EQ(table.numberOfSections(), 2);
  EXPECT_EQ(table.rectForHeaderInSection(0).height(), 15);
  EXPECT_EQ(table.rectForHeaderInSection(1).height(), 10);
  const char* ids[] = {"RVSettingViewController00", "RVSettingViewController01"};  // row, then section
  const char* texts[] = {"账号与安全", "清除缓存"};
  for (int section = 0; section < 2; ++section) {
    EXPECT_EQ(table.numberOfRowsInSection(section), 1);
    auto cell = table.cellForRowAtIndexPath({section, 0});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), ids[section]);
    EXPECT_EQ(table.rectForRowAtIndexPath({section, 0}).height(), 44);
    EXPECT_TRUE(ui().findByText(texts[section]));
  }
  auto logout = ui().findByText("退出登录");
  ASSERT_TRUE(logout);
  // 20 + 280 + 20 fills the width of 320, so the button is centred.
  EXPECT_EQ(logout->frame(), ui::Rect(20, 30, 280, 50));
}

// 1048576 + 524288 + 524288 = 2097152 bytes, which is 2 x 1048576 and shows as 2.00M. One file
// lies in a subfolder, so the sum must include nested folders.
TEST_F(RVSettingViewControllerTest, TheSizeShowsTwoSecondsAfterOpeningThenZeroAfterClearing) {
  cacheFile("a", 1048576);
  cacheFile("b", 524288);
  cacheFile("folder/c", 524288);
  shot("settings-before-size");
  // The label is still blank just before two seconds and filled exactly at two, which pins the
  // delay from both sides.
  env_.fastForwardBy(1.99);
  EXPECT_EQ(sizeText(), "");
  env_.fastForwardBy(0.01);
  EXPECT_EQ(sizeText(), "2.00M");
  shot("settings-size");

  settings_->clearCache();
  EXPECT_EQ(overlayText(settings_->view()), "清除缓存中");
  // The old size stays until the clearing has finished. The wait that follows therefore watches
  // the label, for at most 10 s, and does not assume when that happens.
  EXPECT_EQ(sizeText(), "2.00M");
  ASSERT_TRUE(env_.runUntil([&] { return sizeText() == "0.00M"; }, 10));
  EXPECT_EQ(overlayText(settings_->view()), "");
  EXPECT_EQ(ui::ImageDiskCache::shared()->fileCount(), 0u);

  // The row's tap does the same.
  cacheFile("d", 3 * 1048576);
  // Reads the size at once, without the two-second delay. Without this step the label would still
  // say 0.00M from the first clearing, and the wait below would succeed before anything was
  // cleared.
  settings_->readCacheImg();
  EXPECT_EQ(sizeText(), "3.00M");
  ASSERT_TRUE(ui().tapText("清除缓存"));
  ASSERT_TRUE(env_.runUntil([&] { return sizeText() == "0.00M"; }, 10));
}

// An empty cache gives a number, which sets it apart from the blank label of a size not yet read.
TEST_F(RVSettingViewControllerTest, AnEmptyCacheShowsZero) {
  env_.fastForwardBy(2);
  EXPECT_EQ(sizeText(), "0.00M");
}

// The row creates its screen through the openers table, so the factory has to be set before the
// tap.
TEST_F(RVSettingViewControllerTest, TheAccountRowOpensAccountAndSecurity) {
  openers().accountAndSafe = [] { return RVAccountAndSafeCtr::create(); };
  ASSERT_TRUE(ui().tapText("账号与安全"));
  EXPECT_EQ(nav_->topViewController()->classInfo().name, std::string_view("RVAccountAndSafeCtr"));
}

// name becomes the suffix of the test's name, so it may hold only letters and digits. The two
// flags choose what goes wrong during logout.
struct LogoutCase {
  const char* name;
  bool chatFails;
  bool offline;
};
class RVSettingViewControllerLogoutTest : public RVSettingViewControllerTest,
                                          public testing::WithParamInterface<LogoutCase> {};

// Neither a failing chat service nor a missing network may keep the user logged in: all cases end
// with the same message, the same stored keys and a new main screen.
TEST_P(RVSettingViewControllerLogoutTest, LogoutEndsTheSessionAfterTheChatServiceAnswers) {
  if (GetParam().chatFails) {
    hub_->failNext(sdk::ChatHub::Operation::SignOut, base::Error{sdk::kChatErrorNetwork, "offline"});
  }
  if (GetParam().offline) { DataUtils::setNetworkStatus(false); }
  auto before = appDelegate_->mainTab();
  auto chat = appDelegate_->chatService()->client();

  settings_->quitLogin(nullptr);  // a tap would also run what the chat service posts
  EXPECT_EQ(overlayText(settings_->view()), "退出中");
  EXPECT_EQ(chat->calls().count("logOff"), 1u);
  EXPECT_EQ(chat->calls().lastArguments("logOff")["unbindDeviceToken"], Value(true));
  // Logged out at once, so that an app killed now is not logged in without its chat; the
  // rest waits for the chat service.
  EXPECT_FALSE(SessionStore::current().isSignedIn());
  // The user id must still be stored at this point, because the request to the server, sent after
  // the chat answer, carries it together with the token.
  EXPECT_FALSE(stored("userid").isMissing());
  EXPECT_TRUE(transport_->started().empty());

  // Delivers the chat service's answer, good or bad, and with it the rest of the logout except the
  // one-second wait.
  env_.runUntilIdle();
  if (GetParam().offline) {
    EXPECT_TRUE(transport_->started().empty());  // failed at once, silently
  } else {
    ASSERT_EQ(transport_->started().size(), 1u);
    const auto id = transport_->started()[0].id;
    EXPECT_NE(transport_->request(id)->url.find("ClientLogin.quenx?behavior=logout"), std::string::npos);
    EXPECT_EQ(field(id, "userid"), "10086");
    EXPECT_EQ(field(id, "tokenid"), "tk-1");
    replyFailure(id, "服务器错误");  // its handlers do nothing
  }
  EXPECT_EQ(overlayText(settings_->view()), "成功退出");
  EXPECT_FALSE(SessionStore::current().isSignedIn());
  EXPECT_TRUE(stored("userid").isMissing());
  EXPECT_TRUE(stored("tokenid").isMissing());
  // Only the keys that make up the login are removed. The name, the picture and the city chosen by
  // user 10086 stay for a later login.
  for (const char* kept : {"username", "nickname", "avator", "usertype", "mycityname10086", "mycityid10086"}) {
    EXPECT_FALSE(stored(kept).isMissing()) << kept;
  }

  // The success message has one second on the old screen. Just before that the main tab and the
  // window's root are unchanged, and then both switch together.
  env_.fastForwardBy(0.99);
  EXPECT_EQ(appDelegate_->mainTab(), before);
  EXPECT_EQ(window_->rootViewController(), nav_);
  env_.fastForwardBy(0.01);
  EXPECT_NE(appDelegate_->mainTab(), before);
  EXPECT_EQ(window_->rootViewController(), appDelegate_->mainTab());
}

INSTANTIATE_TEST_SUITE_P(Cases, RVSettingViewControllerLogoutTest,
                         testing::Values(LogoutCase{"ChatSucceeds", false, false}, LogoutCase{"ChatFails", true, false},
                                         LogoutCase{"Offline", false, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace account::test
