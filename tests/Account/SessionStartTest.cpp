/*
 * Checks how SessionStart turns an accepted login into a stored session and picks the next root
 * screen. A test builds a start from a login reply, calls run(), then lets the run loop deliver
 * the chat hub's answer; only after a needed chat sign-in succeeds is the session stored and the
 * behavior=downCity request sent. The later tests answer that request and look at the window's new
 * root. SessionStore, user defaults and the chat client are shared state, so a check placed before
 * runUntilIdle() means something different from the same check after it.
 */
#include "Account/SessionStart.hpp"

#include "AppCore/BaseController.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Widgets/AlertUtils.hpp"
#include "tests/Account/SignInFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace account::test {
namespace {

using base::Value;

// A screen under its "登录中" overlay, as the login screen is when the server accepts.
class SessionStartTest : public SignInTest {
 protected:
  // The loading overlay goes up before a test calls run(), so a test can tell whether the start
  // replaced its text, left it standing or let it time out.
  SessionStartTest() {
    push(screen_);
    AlertUtils::showLoadingWithMessage("登录中", screen_->view());
  }

  // The chat account in usernamehx differs from the phone number, which is passed to the start
  // separately. The stored record takes its username from the phone and has no usernamehx entry.
  static Value loginInfo() {
    return Value::dictionary({{"userid", "42"},
                              {"avator", "/img/a.png"},
                              {"tokenid", "tk-1"},
                              {"usertype", 1},
                              {"nickname", "小明"},
                              {"usernamehx", kChatUser}});
  }
  // The default password is the one the hub holds for kChatUser, so the sign-in succeeds; another
  // text makes it fail. The start is returned without being run, so a test can still change
  // chatSignIn.
  SessionStart passwordLogin(std::string password = kDigest) {
    return SessionStart::passwordLogin(loginInfo(), "13800000000", std::move(password), screen_->view());
  }
  // The sign-in is answered through the run loop, so loggedIn() holds only after runUntilIdle().
  // It also adds one to signIns(), which callers must allow for.
  void signInElsewhereFirst() {
    hub_->addAccount("other", "pw");
    chat_->client()->signIn("other", "pw", nullptr);
    env_.runUntilIdle();
    ASSERT_TRUE(chat_->client()->loggedIn());
  }
  // Counts sign-ins from the client's call log, including those a test makes directly on the
  // client.
  size_t signIns() const { return chat_->client()->calls().count("signIn"); }

  std::shared_ptr<BaseController> screen_ = BaseController::create();
};

TEST_F(SessionStartTest, ASuccessfulChatSignInStoresTheSessionThenFetchesTheRegisteredCity) {
  passwordLogin().run();
  EXPECT_FALSE(SessionStore::current().isSignedIn());  // nothing before the chat service answers
  env_.runUntilIdle();

  EXPECT_EQ(hub_->signedInSessions(kChatUser), 1u);
  EXPECT_TRUE(SessionStore::current().isSignedIn());
  // The whole record is compared, so an extra or missing key fails as well as a wrong value.
  EXPECT_EQ(SessionStore::current().record(), Value::dictionary({{"userid", "42"},
                                                                 {"avator", "/img/a.png"},
                                                                 {"tokenid", "tk-1"},
                                                                 {"usertype", 1},
                                                                 {"username", "13800000000"},
                                                                 {"nickname", "小明"}}));
  EXPECT_TRUE(chat_->client()->autoLoginEnabled());
  EXPECT_EQ(overlayText(screen_->view()), "获取我的注册城市");
  EXPECT_TRUE(pending("behavior=downCity"));
}

TEST_F(SessionStartTest, AFailedChatSignInStoresNothingAndTheOverlayGoesAfterTenSeconds) {
  // This password does not match the hub's kDigest, so the chat service refuses the account.
  passwordLogin("WRONG").run();
  env_.runUntilIdle();
  EXPECT_FALSE(SessionStore::current().isSignedIn());
  EXPECT_TRUE(SessionStore::current().userId().isMissing());
  EXPECT_FALSE(chat_->client()->autoLoginEnabled());
  EXPECT_FALSE(pending("behavior=downCity"));
  // The two steps bracket the limit: after 9.9 s the overlay still stands, after 10.4 s it has
  // gone.
  env_.fastForwardBy(9.9);
  EXPECT_EQ(overlayText(screen_->view()), "登录中");
  env_.fastForwardBy(0.5);
  EXPECT_EQ(overlayText(screen_->view()), "");
}

TEST_F(SessionStartTest, TheLoginTrustsItsOwnChatSessionTheRegistrationNone) {
  // The same account is already chatting, so the password login reuses that session and stores
  // without waiting for the run loop.
  chat_->client()->signIn(kChatUser, kDigest, nullptr);
  env_.runUntilIdle();
  passwordLogin().run();
  EXPECT_EQ(signIns(), 1u);                           // only the one above
  EXPECT_TRUE(SessionStore::current().isSignedIn());  // stored at once
  // Auto-login comes on with a sign-in the start makes itself; reusing a running session leaves it
  // off.
  EXPECT_FALSE(chat_->client()->autoLoginEnabled());
  EXPECT_TRUE(pending("behavior=downCity"));

  // Clearing the flag lets the second half see the registration store the session anew. The chat
  // session of the same account is still up, yet the registration signs in again, taking the count
  // from 1 to 2.
  SessionStore::current().setSignedIn(false);
  SessionStart::registration(loginInfo(), "13800000000", kDigest, screen_->view()).run();
  EXPECT_FALSE(SessionStore::current().isSignedIn());
  env_.runUntilIdle();
  EXPECT_EQ(signIns(), 2u);
  EXPECT_TRUE(SessionStore::current().isSignedIn());
  EXPECT_TRUE(chat_->client()->autoLoginEnabled());
}

// The login screen can come up while the last user's chat session still runs (its city
// lookup failed at launch): the next user chats as themself, not as the one before.
TEST_F(SessionStartTest, AnotherAccountsChatSessionGivesWayToTheLogin) {
  signInElsewhereFirst();
  passwordLogin().run();
  EXPECT_FALSE(SessionStore::current().isSignedIn());  // not before the chat sign-in
  env_.runUntilIdle();
  EXPECT_EQ(signIns(), 2u);
  ASSERT_TRUE(chat_->client()->accountInfo());
  EXPECT_EQ(chat_->client()->accountInfo()->username, kChatUser);
  EXPECT_EQ(hub_->signedInSessions(kChatUser), 1u);
  EXPECT_TRUE(SessionStore::current().isSignedIn());
  EXPECT_TRUE(chat_->client()->autoLoginEnabled());
}

TEST_F(SessionStartTest, ASkippedSignInStoresAtOnceAndEndsAnotherAccountsChatSession) {
  signInElsewhereFirst();
  // The start is kept in a variable because chatSignIn must be changed before run() reads it.
  SessionStart start = passwordLogin();
  start.chatSignIn = SessionStart::ChatSignIn::skip;
  start.run();
  EXPECT_EQ(signIns(), 1u);  // only the one before
  EXPECT_TRUE(SessionStore::current().isSignedIn());
  EXPECT_EQ(SessionStore::current().userName(), Value("13800000000"));
  // Storing is immediate, but the other account's chat session ends through the run loop, so its
  // end is checked only from here on.
  env_.runUntilIdle();
  EXPECT_FALSE(chat_->client()->loggedIn());
  EXPECT_FALSE(chat_->client()->accountInfo());
  EXPECT_EQ(hub_->signedInSessions("other"), 0u);
}

TEST_F(SessionStartTest, TheSessionCompletesWhenTheScreenHasGone) {
  passwordLogin().run();
  // The pop and the reset let go of the screen while the chat answer is still due, so the steps
  // after it must work without the screen.
  nav_->popToRootViewControllerAnimated(false);
  screen_.reset();
  env_.runUntilIdle();
  EXPECT_TRUE(SessionStore::current().isSignedIn());
  ASSERT_TRUE(answer("behavior=downCity", 1, Value::dictionary({{"cityname", "北京"}, {"cityid", "110100"}})));
  EXPECT_TRUE(rootFirst()->isKindOfClass("TabBarController"));
}

TEST_F(SessionStartTest, AStoredCityEvenEmptyShowsTheMainScreenWithoutAsking) {
  // The key ends in the user id from loginInfo(), 42, so the city belongs to that user. An
  // existing entry is enough to skip the request.
  base::UserDefaults::standard().setObject("", "mycityname42");
  passwordLogin().run();
  env_.runUntilIdle();
  EXPECT_EQ(sentCount("behavior=downCity"), 0u);
  EXPECT_TRUE(rootFirst()->isKindOfClass("TabBarController"));
}

// One reply to the city request and its outcome. A refused status equal to cityListOnStatus leads
// to the city list instead of the login screen; a missing storedCity means none was stored.
struct CityCase {
  const char* name;
  int status;
  Value data;
  std::optional<std::int64_t> cityListOnStatus;
  const char* root;  // class name, or the stand-in city list's title
  Value storedCity;
  const char* toast;
};

class RegisteredCityTest : public SessionStartTest, public testing::WithParamInterface<CityCase> {};

TEST_P(RegisteredCityTest, TheReplyDecidesTheNextRoot) {
  const CityCase& c = GetParam();
  // getCityHandle() is called here without a login before it, so the user id has to be put in the
  // defaults by hand.
  base::UserDefaults::standard().setObject("42", "userid");
  SessionStart::getCityHandle(screen_->view(), c.cityListOnStatus);
  EXPECT_EQ(overlayText(screen_->view()), "获取我的注册城市");
  // The message goes out with every reply, successful ones too; it is shown only in the cases that
  // end at the login screen.
  ASSERT_TRUE(answer("behavior=downCity", c.status, c.data, "没有注册城市"));
  auto first = rootFirst();
  EXPECT_TRUE(first->isKindOfClass(c.root) || first->title() == c.root) << first->className();
  EXPECT_EQ(SessionStore::current().cityName(), c.storedCity);
  EXPECT_EQ(overlayText(screen_->view()), c.toast);
}

// With status -1 and cityListOnStatus -1 the values match, so the city list opens and the loading
// text stays. With status 0 against -1 they differ, so the login screen opens and the message
// shows. A successful reply without a usable name also leads to the city list, with nothing
// stored.
INSTANTIATE_TEST_SUITE_P(
    Replies, RegisteredCityTest,
    testing::Values(CityCase{"TrimmedName", 1, Value::dictionary({{"cityname", " \n上海\t "}, {"cityid", "310100"}}),
                             std::nullopt, "TabBarController", Value("上海"), "获取我的注册城市"},
                    CityCase{"NullName", 1, Value::dictionary({{"cityname", Value::null()}}), std::nullopt, "cities",
                             Value(), "获取我的注册城市"},
                    CityCase{"BlankName", 1, Value::dictionary({{"cityname", "  "}}), std::nullopt, "cities", Value(),
                             "获取我的注册城市"},
                    CityCase{"NoData", 1, Value(), std::nullopt, "cities", Value(), "获取我的注册城市"},
                    CityCase{"Refused", 0, Value(), std::nullopt, "LoginCtr", Value(), "没有注册城市"},
                    CityCase{"RefusedWithTheCityListStatus", -1, Value(), -1, "cities", Value(), "获取我的注册城市"},
                    CityCase{"RefusedWithAnotherStatus", 0, Value(), -1, "LoginCtr", Value(), "没有注册城市"}),
    [](const testing::TestParamInfo<CityCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace account::test
