#include "AppCore/SessionEnd.hpp"

#include "AppCore/SessionStore.hpp"
#include "tests/App/LaunchFixture.hpp"

#include <gtest/gtest.h>

namespace appcore::test {
namespace {

using base::Value;

/// The app on its main screen with a session stored, as the settings screen sees it.
class SessionEndTest : public LaunchTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    base::UserDefaults::standard().setObject("0", "isChoiceNeed");
    launchAgain();
    env_.fastForwardBy(0.1);
    ASSERT_TRUE(appDelegate_->mainTab());
    storeSession("10086", "tk-1");
  }
};

// The chat log-off succeeding or failing ends the session the same way.
TEST_P(SessionEndTest, UserLogoutWaitsForTheChatLogOffThenShowsTheMainScreenOneSecondLater) {
  const bool chatFails = GetParam();
  if (chatFails) { hub_->failNext(sdk::ChatHub::Operation::SignOut, base::Error{sdk::kChatErrorNetwork, "offline"}); }
  auto before = appDelegate_->mainTab();
  auto chat = appDelegate_->chatService()->client();

  SessionEnd::userLogout().run();
  EXPECT_EQ(chat->calls().lastArguments("logOff")["unbindDeviceToken"], Value(true));
  EXPECT_TRUE(SessionStore::current().isSignedIn());  // nothing more until the chat service answers
  EXPECT_EQ(defaultsValue("userid"), Value("10086"));

  env_.runUntilIdle();
  EXPECT_FALSE(SessionStore::current().isSignedIn());
  EXPECT_TRUE(defaultsValue("userid").isMissing());
  EXPECT_TRUE(defaultsValue("tokenid").isMissing());
  for (const char* kept : {"username", "nickname", "avator", "usertype"}) {
    EXPECT_FALSE(defaultsValue(kept).isMissing()) << kept;
  }
  env_.fastForwardBy(0.99);
  EXPECT_EQ(appDelegate_->mainTab(), before);
  env_.fastForwardBy(0.01);
  EXPECT_NE(appDelegate_->mainTab(), before);
  EXPECT_EQ(root(), appDelegate_->mainTab());

  // The server hears who logged out, though the keys are gone by now.
  // The main screen asks for its notice too; the logout is found by its behavior.
  auto logoutAt = [&]() -> std::optional<size_t> {
    for (const auto& r : server_.requests()) {
      if (r.query.find("logout") != std::string::npos) { return r.index; }
    }
    return std::nullopt;
  };
  ASSERT_TRUE(env_.runUntil([&] { return logoutAt().has_value(); }, 10));
  EXPECT_EQ(server_.request(*logoutAt()).field("userid"), "10086");
  EXPECT_EQ(server_.request(*logoutAt()).field("tokenid"), "tk-1");
}

INSTANTIATE_TEST_SUITE_P(ChatResult, SessionEndTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "ChatFails" : "ChatSucceeds"; });

}  // namespace
}  // namespace appcore::test
