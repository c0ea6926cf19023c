#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatMessage.hpp"
#include "Platform/sdk/XmppBackend.hpp"
#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using tools::test::Session;
using Json = Session::Json;

// The chat screen with `chatter`, as the dealer pages open it: the scene, then its peer.
void chatWalkOpenChat(Session& s, const std::string& chatter, const std::string& title) {
  Json scene{{"command", "pushScene"},
             {"storyboard", "Chat"},
             {"identifier", "ChatViewController"},
             {"messages", Json::array({Json{{"name", "initWithChatter:isGroup:"},
                                            {"value", Json{{"chatter", chatter}, {"isGroup", false}}}}})}};
  ASSERT_EQ(s.value(scene), true);
  EXPECT_TRUE(s.idle());
  EXPECT_EQ(s.value({{"command", "advance"}, {"seconds", 1}}), true);
  ASSERT_TRUE(s.waitFor("id", "chatTable", 5)) << title;
}

// Types into the tool bar's input and sends with the return key.
void chatWalkSend(Session& s, const std::string& text) {
  Json input = s.value({{"command", "find"}, {"using", "class"}, {"value", "ChatInputTextView"}});
  ASSERT_TRUE(input.is_object());
  EXPECT_EQ(s.value({{"command", "type"}, {"element", input["element"]}, {"text", text + "\n"}}), true);
  EXPECT_TRUE(s.idle());
}

// The message tab's badge (pending requests and unread messages), or "" when none shows:
// the digits of a visible label on the tab bar.
std::string chatWalkTabBadge(Session& s) {
  Json bar = s.element("class", "TabBar");
  Json labels = s.value({{"command", "findAll"}, {"using", "class"}, {"value", "Label"}});
  if (!bar.is_object() || !labels.is_array()) { return "?"; }
  const double barTop = bar["frame"][1].get<double>();
  for (const auto& label : labels) {
    const std::string text = label.value("text", "");
    if (!label.value("visible", false) || label["frame"][1].get<double>() < barTop || text.empty() ||
        text.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    return text;
  }
  return "";
}

// The add-friend search (the walk's way to the screen) with `name` found and its "添加"
// tapped: the greeting prompt, or the alert that says why no request can go.
bool chatWalkFindFriend(Session& s, const std::string& name) {
  Json scene{{"command", "pushScene"}, {"storyboard", "Community"}, {"identifier", "AddFriendViewController"}};
  return s.value(scene) == true && s.type("text", "输入要查找的好友账号", name) && s.tap("text", "查找") &&
         s.waitFor("text", "添加") && s.tap("text", "添加") && s.settle();
}

// The add-friend search for `name` until it answers that they are friends: the approval
// comes from the other app through the chat server, and this app hears it when its own
// connection delivers it, which on a loaded machine may be after the other app showed
// "成功". Each miss closes the alert and the search. False (test failed) when it still
// answers otherwise after the walk's hang guard.
bool chatWalkSearchUntilFriend(Session& s, const std::string& name) {
  const std::string friends = "'" + name + "'已经是你的好友了";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(tools::test::kHangTimeout);
  for (;;) {
    if (!chatWalkFindFriend(s, name)) { return false; }
    if (s.appears("text", friends, 0)) { return true; }
    EXPECT_EQ(s.value({{"command", "press"}, {"title", "确定"}}), true);
    if (!s.back() || std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the search never said " << friends;
      return false;
    }
  }
}

// Two apps on two homes, signed in as the test owner (vrq9001) and the returning
// customer (vrq9004) on the same Prosody: the owner opens the chat with the customer,
// types and sends; the customer's chat screen shows it and answers; the owner sees the
// answer. Each side's chat screen also asked its sandbox for the peer's card.
TEST(ChatWalkTest, TwoSignedInUsersExchangeTextsThroughTheChatServer) {
  Session owner(tools::test::returningUser());
  ASSERT_TRUE(owner.ready());
  Session customer(tools::test::returningUser());
  ASSERT_TRUE(customer.ready());
  ASSERT_TRUE(owner.logIn("13800000001", "123456"));
  ASSERT_TRUE(customer.logIn("13800000004", "123456"));

  chatWalkOpenChat(owner, "vrq9004", "owner");
  chatWalkSend(owner, "你好，车还在店里吗？");
  EXPECT_TRUE(owner.waitFor("text", "你好，车还在店里吗？", 5));

  chatWalkOpenChat(customer, "vrq9001", "customer");
  EXPECT_TRUE(customer.waitFor("text", "你好，车还在店里吗？", 15));
  chatWalkSend(customer, "在的，欢迎来看车");
  EXPECT_TRUE(owner.waitFor("text", "在的，欢迎来看车", 15));
  EXPECT_TRUE(owner.screenshot("chat-walk-owner"));

  // The owner's position through the more panel and the location screen.
  ASSERT_TRUE(owner.tap("id", "moreButton"));
  ASSERT_TRUE(owner.tap("id", "locationAction"));
  ASSERT_TRUE(owner.waitFor("text", "位置信息", 5));
  ASSERT_TRUE(owner.tapWhenUncovered("text", "发送"));
  EXPECT_TRUE(owner.waitFor("id", "chatTable", 5));
  EXPECT_TRUE(customer.waitFor("class", "VXChatLocationBubbleView", 15));
  EXPECT_TRUE(owner.screenshot("chat-walk-location"));
  EXPECT_TRUE(customer.screenshot("chat-walk-customer"));
  EXPECT_EQ(owner.value({{"command", "quit"}}), true);
  EXPECT_EQ(customer.value({{"command", "quit"}}), true);
}

// What the owner typed while the chat server was down is kept when the app quits: the
// next run signs in and sends it, and the customer's open chat shows it.
TEST(ChatWalkTest, AMessageTypedWhileTheServerIsDownGoesOutWhenTheAppStartsAgain) {
  Session owner(tools::test::returningUser());
  ASSERT_TRUE(owner.ready());
  Session customer(tools::test::returningUser());
  ASSERT_TRUE(customer.ready());
  ASSERT_TRUE(owner.logIn("13800000001", "123456"));
  ASSERT_TRUE(customer.logIn("13800000004", "123456"));
  chatWalkOpenChat(customer, "vrq9001", "customer");
  chatWalkOpenChat(owner, "vrq9004", "owner");

  Session::ChatServerAway away;
  ASSERT_TRUE(away.down());
  // Typed and sent; the app is not idle after it: the message waits for the server.
  Json input = owner.value({{"command", "find"}, {"using", "class"}, {"value", "ChatInputTextView"}});
  ASSERT_TRUE(input.is_object());
  EXPECT_EQ(owner.value({{"command", "type"}, {"element", input["element"]}, {"text", "服务器停了也要送到\n"}}), true);
  EXPECT_TRUE(owner.waitFor("text", "服务器停了也要送到", 5));

  ASSERT_TRUE(away.back());
  ASSERT_TRUE(owner.restartApp());  // quits, as the user does, and starts again
  EXPECT_TRUE(customer.waitFor("text", "服务器停了也要送到", 30));
  EXPECT_TRUE(customer.screenshot("chat-walk-after-restart"));
  EXPECT_EQ(owner.value({{"command", "quit"}}), true);
  EXPECT_EQ(customer.value({{"command", "quit"}}), true);
}

// The test owner (vrq9001) asks the returning customer (vrq9004) for friendship through the
// add-friend search; the customer's badge and pending list show it and the customer
// accepts. Both apps quit and start again: the chat server hands out no request any more
// (the pending list and the badge stay empty once a message the owner sent after both
// restarts has come), and the owner's search says they are friends, not that a request is
// still out.
TEST(ChatWalkTest, AnAcceptedFriendRequestStaysAnsweredAfterBothAppsRestart) {
  Session owner(tools::test::returningUser());
  ASSERT_TRUE(owner.ready());
  Session customer(tools::test::returningUser());
  ASSERT_TRUE(customer.ready());
  ASSERT_TRUE(owner.logIn("13800000001", "123456"));
  ASSERT_TRUE(customer.logIn("13800000004", "123456"));

  ASSERT_TRUE(chatWalkFindFriend(owner, "vrq9004"));
  ASSERT_TRUE(owner.waitFor("text", "说点什么吧"));
  ASSERT_TRUE(owner.type("class", "TextField", "一起去试驾吧"));
  EXPECT_EQ(owner.value({{"command", "press"}, {"title", "确定"}}), true);
  EXPECT_TRUE(owner.waitFor("text", "发送申请成功"));
  EXPECT_TRUE(owner.settle());
  ASSERT_TRUE(chatWalkFindFriend(owner, "vrq9004"));  // the request is out
  EXPECT_TRUE(owner.waitFor("text", "你已经向'vrq9004'发送过请求了"));
  EXPECT_EQ(owner.value({{"command", "press"}, {"title", "确定"}}), true);
  EXPECT_TRUE(owner.back());

  // The customer: the request in the pending list and on the badge; accepted.
  ASSERT_TRUE(customer.openTab(1));
  ASSERT_TRUE(customer.settle());
  ASSERT_TRUE(customer.tap("text", "好友列表"));
  ASSERT_TRUE(customer.settle());
  ASSERT_TRUE(customer.tap("text", "好友申请与通知"));
  ASSERT_TRUE(customer.settle());
  ASSERT_TRUE(customer.waitFor("text", "测试车主"));
  EXPECT_TRUE(customer.screenshot("chat-walk-friend-request"));
  EXPECT_TRUE(customer.back());
  EXPECT_EQ(chatWalkTabBadge(customer), "1");
  ASSERT_TRUE(customer.tap("text", "好友申请与通知"));
  ASSERT_TRUE(customer.settle());
  ASSERT_TRUE(customer.tapWhenUncovered("text", "接受"));
  EXPECT_TRUE(customer.waitFor("text", "成功"));
  EXPECT_TRUE(customer.settle(2));
  EXPECT_FALSE(customer.appears("text", "接受", 0));

  // The owner hears the answer: a friend now.
  ASSERT_TRUE(chatWalkSearchUntilFriend(owner, "vrq9004"));
  EXPECT_EQ(owner.value({{"command", "press"}, {"title", "确定"}}), true);

  // Both apps quit and start again; they sign in by themselves.
  ASSERT_TRUE(owner.restartApp());
  ASSERT_TRUE(customer.restartApp());
  for (Session* s : {&owner, &customer}) {
    ASSERT_TRUE(s->settle());
    ASSERT_TRUE(s->waitFor("text", "附近经销商"));
    s->closeAdIfShown();
  }
  chatWalkOpenChat(customer, "vrq9001", "customer");
  chatWalkOpenChat(owner, "vrq9004", "owner");
  chatWalkSend(owner, "重启以后还是好友");
  ASSERT_TRUE(customer.waitFor("text", "重启以后还是好友", 30));
  EXPECT_TRUE(customer.settle());
  EXPECT_TRUE(customer.back());
  ASSERT_TRUE(customer.openTab(1));
  ASSERT_TRUE(customer.settle());
  EXPECT_EQ(chatWalkTabBadge(customer), "");
  ASSERT_TRUE(customer.tap("text", "好友列表"));
  ASSERT_TRUE(customer.settle());
  ASSERT_TRUE(customer.tap("text", "好友申请与通知"));
  ASSERT_TRUE(customer.settle());
  EXPECT_TRUE(customer.waitFor("text", "申请与通知"));
  EXPECT_FALSE(customer.appears("text", "测试车主", 0));
  EXPECT_FALSE(customer.appears("text", "接受", 0));
  EXPECT_TRUE(customer.screenshot("chat-walk-requests-after-restart"));

  EXPECT_TRUE(owner.back());
  ASSERT_TRUE(chatWalkFindFriend(owner, "vrq9004"));
  EXPECT_TRUE(owner.waitFor("text", "'vrq9004'已经是你的好友了"));
  EXPECT_FALSE(owner.appears("text", "你已经向'vrq9004'发送过请求了", 0));
  EXPECT_EQ(owner.value({{"command", "press"}, {"title", "确定"}}), true);
  EXPECT_TRUE(owner.quit());
  EXPECT_TRUE(customer.quit());
}

// The returning customer (vrq9004), on a phone of their own (a chat client in this
// process), makes a group with the test owner (vrq9001) and writes to it; the owner's app
// lists the group by its name. The app quits; what the group says meanwhile, and after the
// app has started again, reaches it: the group is known from the server and entered again
// at sign-in. The owner's answer from the group chat reaches the customer.
TEST(ChatWalkTest, AGroupIsListedAndReceivesAfterTheAppStartsAgain) {
  Session owner(tools::test::returningUser());
  ASSERT_TRUE(owner.ready());
  ASSERT_TRUE(owner.logIn("13800000001", "123456"));

  base::test::TaskEnvironment env;
  sdk::XmppServerConfig config;
  config.port = Session::chatServerPort();
  auto customer = sdk::ChatClient::create(sdk::createXmppBackend(config), owner.dir() / "customer" / "account.json");
  auto heard = std::make_shared<std::vector<std::string>>();
  struct Heard : sdk::ChatClientObserver {
    explicit Heard(std::shared_ptr<std::vector<std::string>> texts) : texts(std::move(texts)) {}
    void onMessage(const std::shared_ptr<sdk::ChatMessage>& m) override {
      if (const auto* body = m->firstBody()) { texts->push_back(body->text); }
    }
    std::shared_ptr<std::vector<std::string>> texts;
  };
  auto observer = std::make_shared<Heard>(heard);
  customer->addObserver(observer);
  bool signedIn = false;
  customer->signIn("vrq9004", tools::test::chatPassword("123456"),
                   [&](const base::Result<sdk::AccountInfo>& result) { signedIn = result.ok(); });
  ASSERT_TRUE(env.runUntil([&] { return signedIn; }, 10));
  std::optional<sdk::ChatGroup> group;
  customer->createGroup("周末自驾群", "周末自驾群", {"vrq9001"}, "一起去自驾", sdk::ChatGroupStyle{0},
                        [&](const base::Result<sdk::ChatGroup>& made) {
                          if (made.ok()) { group = made.value(); }
                        });
  ASSERT_TRUE(env.runUntil([&] { return group.has_value(); }, 10));
  auto say = [&](const std::string& text) {
    auto ext = base::Value::dictionary({{"username", "13800000004"}, {"nickname", "老客户"}, {"avator", ""}});
    auto sent = customer->postMessage(
        sdk::ChatMessage::create(group->groupId, sdk::ChatKind::Group, {sdk::ChatBody::textBody(text)}, ext));
    return env.runUntil([&] { return sent->deliveryState == sdk::ChatDeliveryState::Delivered; }, 10);
  };

  ASSERT_TRUE(owner.openTab(1));
  ASSERT_TRUE(owner.settle());
  ASSERT_TRUE(say("周六早上八点出发"));
  ASSERT_TRUE(owner.waitFor("text", "周末自驾群"));
  EXPECT_TRUE(owner.waitFor("text", "周六早上八点出发"));

  ASSERT_TRUE(owner.stopApp());
  ASSERT_TRUE(say("记得带上对讲机"));
  ASSERT_TRUE(owner.startApp());
  ASSERT_TRUE(owner.settle());
  ASSERT_TRUE(owner.waitFor("text", "附近经销商"));
  ASSERT_TRUE(owner.openTab(1));
  ASSERT_TRUE(owner.settle());
  ASSERT_TRUE(owner.waitFor("text", "周末自驾群"));
  EXPECT_TRUE(owner.waitFor("text", "记得带上对讲机", 30));  // said while the app was closed
  EXPECT_TRUE(owner.screenshot("chat-walk-group-after-restart"));

  ASSERT_TRUE(owner.tap("text", "周末自驾群"));
  ASSERT_TRUE(owner.settle());
  ASSERT_TRUE(owner.waitFor("id", "chatTable"));
  EXPECT_TRUE(owner.waitFor("text", "周六早上八点出发"));
  EXPECT_TRUE(owner.waitFor("text", "记得带上对讲机"));
  ASSERT_TRUE(say("到了服务区集合"));
  EXPECT_TRUE(owner.waitFor("text", "到了服务区集合"));
  chatWalkSend(owner, "收到，路上见");
  EXPECT_TRUE(
      env.runUntil([&] { return std::find(heard->begin(), heard->end(), "收到，路上见") != heard->end(); }, 15));
  EXPECT_TRUE(owner.screenshot("chat-walk-group-chat"));
  EXPECT_TRUE(owner.quit());
  customer.reset();
  env.runUntilIdle();
}

}  // namespace
