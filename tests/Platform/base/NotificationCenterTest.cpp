/*
 * Checks which handlers a posted notification reaches, in what order, and when a registration
 * ends. The tests register observers with the shared default center, post by name and then compare
 * calls_ with the expected ids. Posting calls the handlers before it returns, so the checks follow
 * each post directly, without running the task environment. A registration ends when it is
 * removed, when its observer dies or when its subscription goes.
 */
#include "Platform/base/NotificationCenter.hpp"

#include "Platform/base/TaskEnvironment.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using base::Notification;
using base::NotificationCenter;

struct Listener {
  int id = 0;
};

class NotificationCenterTest : public testing::Test {
 protected:
  // Records "<id>" for each call of a handler made by handlerFor(id).
  NotificationCenter::Handler handlerFor(std::string id) {
    // Copies id into the handler, because the parameter is gone by the time a post calls it.
    return [this, id](const Notification&) { calls_.push_back(id); };  // calls_ outlives every post
  }

  // Declared first, so it is set up before center_ is bound and torn down after calls_.
  base::test::TaskEnvironment env_;
  NotificationCenter& center_ = NotificationCenter::defaultCenter();
  std::vector<std::string> calls_;
};

TEST_F(NotificationCenterTest, AddingTwiceKeepsOneRegistrationInPlaceWithTheNewHandler) {
  auto a = std::make_shared<Listener>();
  auto b = std::make_shared<Listener>();
  auto field = std::make_shared<Listener>();
  center_.addObserver(a, "refresh", handlerFor("a1"));
  center_.addObserver(b, "refresh", handlerFor("b"));
  // Same observer, name and absent sender as the first call, so only the handler changes: "a2"
  // still comes before "b".
  center_.addObserver(a, "refresh", handlerFor("a2"));
  center_.addObserver(a, "refresh", handlerFor("a-field"), field);  // another sender: its own registration
  center_.addObserver(a, "other", handlerFor("a-other"));

  center_.postNotificationName("refresh");
  // Registrations made without a sender hear this post too, so it adds "a2", "b" and then
  // "a-field".
  center_.postNotificationName("refresh", {}, {}, field);
  EXPECT_EQ(calls_, (std::vector<std::string>{"a2", "b", "a2", "b", "a-field"}));

  calls_.clear();
  center_.removeObserver(a, "refresh");  // every registration of a for the name
  center_.postNotificationName("refresh");
  center_.postNotificationName("other");
  EXPECT_EQ(calls_, (std::vector<std::string>{"b", "a-other"}));

  calls_.clear();
  center_.removeObserver(b);
  // Without a name, removal takes what is left of a, here its "other" registration.
  center_.removeObserver(a);
  center_.postNotificationName("refresh");
  center_.postNotificationName("other");
  EXPECT_TRUE(calls_.empty());
}

TEST_F(NotificationCenterTest, ObjectUserInfoAndSenderReachTheHandler) {
  auto observer = std::make_shared<Listener>();
  auto field = std::make_shared<Listener>();
  auto otherField = std::make_shared<Listener>();
  std::vector<Notification> seen;
  // Stores a copy of each notification, so its contents can be examined after the post has
  // returned.
  center_.addObserver(observer, "loginStateChange", [&](const Notification& n) { seen.push_back(n); });
  center_.addObserver(
      observer, "textChange", [&](const Notification& n) { seen.push_back(n); }, field);

  // The payload is false on purpose: the isBool() check below shows that it arrives as a real
  // value and is not taken for an absent object.
  center_.postNotificationName("loginStateChange", false, base::Value::dictionary({{"k", 1}}));
  center_.postNotificationName("textChange", {}, {}, otherField);  // another sender: not heard
  center_.postNotificationName("textChange", {}, {}, field);

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].object.isBool());
  EXPECT_FALSE(seen[0].object.boolValue());
  EXPECT_EQ(seen[0].userInfo["k"].integerValue(), 1);
  EXPECT_EQ(seen[1].sender, field);
}

TEST_F(NotificationCenterTest, RemovingAndAddingDuringAPostIsSafe) {
  auto a = std::make_shared<Listener>();
  auto b = std::make_shared<Listener>();
  auto c = std::make_shared<Listener>();
  // The handler changes the list while the post is still walking it. b was registered before the
  // post began but must be skipped, since it is removed before its turn.
  center_.addObserver(a, "tick", [&](const Notification&) {
    calls_.push_back("a");
    center_.removeObserver(b, "tick");                // later in this post: not called
    center_.addObserver(c, "tick", handlerFor("c"));  // heard from the next post on
  });
  center_.addObserver(b, "tick", handlerFor("b"));

  center_.postNotificationName("tick");
  EXPECT_EQ(calls_, (std::vector<std::string>{"a"}));

  calls_.clear();
  // With a gone, its handler can't add c again, and b stays removed, so the second post reaches c
  // alone.
  center_.removeObserver(a);
  center_.postNotificationName("tick");
  EXPECT_EQ(calls_, (std::vector<std::string>{"c"}));
}

TEST_F(NotificationCenterTest, ObserverRemovingOrDroppingItselfInItsHandlerIsSafe) {
  auto self = std::make_shared<Listener>();
  auto next = std::make_shared<Listener>();
  // Captures self by reference, so the reset inside the handler clears the test's own pointer. The
  // first post still goes on to "next", and the second finds only "next".
  center_.addObserver(self, "bye", [&](const Notification&) {
    calls_.push_back("self");
    center_.removeObserver(self);
    self.reset();  // the last outside reference: the centre keeps it alive until the handler returns
  });
  center_.addObserver(next, "bye", handlerFor("next"));

  center_.postNotificationName("bye");
  center_.postNotificationName("bye");
  EXPECT_EQ(calls_, (std::vector<std::string>{"self", "next", "next"}));
  center_.removeObserver(next);
}

TEST_F(NotificationCenterTest, DeadObserverIsSkippedAndDropped) {
  auto alive = std::make_shared<Listener>();
  auto dead = std::make_shared<Listener>();
  // The center is shared, so the test compares with a starting count instead of assuming that it
  // is empty.
  size_t before = center_.observerCountForTesting();
  center_.addObserver(dead, "ping", handlerFor("dead"));
  center_.addObserver(alive, "ping", handlerFor("alive"));
  // The registration doesn't keep its observer alive, so this destroys the object while its entry
  // is still in the center.
  dead.reset();

  center_.postNotificationName("ping");
  EXPECT_EQ(calls_, (std::vector<std::string>{"alive"}));
  // Two were added and the dead one was dropped, which leaves one more than at the start.
  EXPECT_EQ(center_.observerCountForTesting(), before + 1);
  center_.removeObserver(alive);
}

TEST_F(NotificationCenterTest, RemovalFindsTheObserverThroughAnyPointerToIt) {
  struct Base1 {
    virtual ~Base1() = default;
    int x = 0;
  };
  struct Base2 {
    virtual ~Base2() = default;
    int y = 0;
  };
  // With two polymorphic bases, the Base2 part lies at an offset inside the Screen, so a plain
  // comparison of pointer values would not find the registration.
  struct Screen : Base1, Base2 {};
  auto screen = std::make_shared<Screen>();
  center_.addObserver(screen, "n", handlerFor("screen"));
  std::shared_ptr<Base2> asBase2 = screen;  // a different address than the Screen's
  center_.removeObserver(asBase2);
  center_.postNotificationName("n");
  EXPECT_TRUE(calls_.empty());
}

TEST_F(NotificationCenterTest, BlockObserverLivesAsLongAsItsSubscription) {
  // The returned subscription owns the registration, so it has to be stored: a discarded result
  // would end the registration at once.
  auto kept = center_.addObserverForName("didBecomeActive", handlerFor("kept"));
  auto removed = center_.addObserverForName("didBecomeActive", handlerFor("removed"));
  auto dropped = center_.addObserverForName("didBecomeActive", handlerFor("dropped"));
  auto everything = center_.addObserverForName("", handlerFor("any"));  // the empty name hears every name

  removed.reset();
  {
    // moved is destroyed at the closing brace and takes the registration with it. Had it stayed
    // with the moved-from variable, "dropped" would show up in the calls below.
    auto moved = std::move(dropped);  // the registration follows the subscription
  }
  center_.postNotificationName("didBecomeActive");
  EXPECT_EQ(calls_, (std::vector<std::string>{"kept", "any"}));
}

}  // namespace
