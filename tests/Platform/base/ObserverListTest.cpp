/*
 * Checks lists that call their entries in the order of registration, without keeping the observers
 * alive between calls. Observers are added directly or through a Subscription, which removes its
 * entry when it is reset, assigned over or destroyed. Many tests change the list from inside a
 * call, because a walk must cope with entries, observers and even the list itself going away. The
 * callback lists follow the same rules with handlers in place of observer objects, tied to an
 * owner, to an owner and a key, or to a subscription alone.
 */
#include "Platform/base/ObserverList.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Logs its name before running the optional hook, so the call is recorded even when the hook
// removes or releases the observer. log is not owned and must be set before event() is called,
// which make() does.
struct Observer {
  std::string name;
  Log* log = nullptr;
  std::function<void(Observer&)> onEvent;
  void event() {
    log->push_back(name);
    if (onEvent) { onEvent(*this); }
  }
};

class ObserverListTest : public testing::Test {
 protected:
  // Returns the only strong reference, so a test decides when the observer dies by resetting its
  // pointer.
  std::shared_ptr<Observer> make(std::string name) {
    auto o = std::make_shared<Observer>();
    o->name = std::move(name);
    o->log = &log_;
    return o;
  }
  void notify() {
    list_.notify([](Observer& o) { o.event(); });
  }

  // Declared before list_, so the log is still there while the list is being destroyed.
  Log log_;
  base::ObserverList<Observer> list_;
};

TEST_F(ObserverListTest, AddingTwiceKeepsOneEntryInItsPlace) {
  auto a = make("a");
  auto b = make("b");
  list_.add(a);
  list_.add(b);
  // The repeated add neither moves a behind b nor adds an entry, and the null below is ignored, so
  // the size stays 2.
  list_.add(a);
  list_.add(nullptr);
  notify();
  EXPECT_EQ(log_, (Log{"a", "b"}));
  EXPECT_EQ(list_.size(), 2u);
}

TEST_F(ObserverListTest, ObserverThatDiedIsSkippedAndDropped) {
  auto a = make("a");
  auto b = make("b");
  list_.add(a);
  list_.add(b);
  // The list holds no strong reference, so a dies here. The next walk passes over its entry, and
  // the size is 1 afterwards.
  a.reset();
  notify();
  EXPECT_EQ(log_, (Log{"b"}));
  EXPECT_EQ(list_.size(), 1u);
}

TEST_F(ObserverListTest, RemovalDuringNotifyOfSelfAndOthers) {
  auto a = make("a");
  auto b = make("b");
  auto c = make("c");
  auto late = make("late");
  // Runs in the middle of the first walk, as a's own call. That walk logs "a" and "b", since c is
  // removed before its turn and late joins too late. The second walk logs "b" and "late".
  a->onEvent = [&](Observer& self) {
    list_.remove(&self);    // itself: this call finishes, no later ones
    list_.remove(c.get());  // a later one: not told the rest of this notification
    list_.add(late);        // heard from the next notification on
  };
  list_.add(a);
  list_.add(b);
  list_.add(c);
  notify();
  EXPECT_EQ(log_, (Log{"a", "b"}));
  log_.clear();
  notify();
  EXPECT_EQ(log_, (Log{"b", "late"}));
}

TEST_F(ObserverListTest, ObserverDroppingItsLastReferenceDuringItsCallIsSafe) {
  auto a = make("a");
  auto b = make("b");
  a->onEvent = [&](Observer&) { a.reset(); };  // the list keeps it alive until the call returns
  list_.add(a);
  list_.add(b);
  // The first walk logs both observers. a dies once its call has returned, so the second walk logs
  // only "b".
  notify();
  notify();
  EXPECT_EQ(log_, (Log{"a", "b", "b"}));
}

TEST_F(ObserverListTest, RemovingByAddressWorksFromTheDestructor) {
  struct SelfRemoving {
    base::ObserverList<SelfRemoving>* list = nullptr;
    // By the time a destructor runs, no shared_ptr to the object can be obtained any more, so the
    // list has to find the entry by its raw address.
    ~SelfRemoving() { list->remove(this); }
  };
  base::ObserverList<SelfRemoving> list;
  auto o = std::make_shared<SelfRemoving>();
  o->list = &list;
  list.add(o);
  // Null matches no entry, so o stays registered until its destructor removes it.
  list.remove(nullptr);
  o.reset();
  EXPECT_EQ(list.size(), 0u);
}

TEST_F(ObserverListTest, SubscriptionRemovesOnResetMoveAndDestruction) {
  auto a = make("a");
  auto b = make("b");
  auto c = make("c");
  auto subA = list_.subscribe(a);
  base::Subscription subB = list_.subscribe(b);
  { auto subC = list_.subscribe(c); }
  // subC ended with its block, so c is not called although the object itself is still alive.
  notify();
  EXPECT_EQ(log_, (Log{"a", "b"}));

  subA.reset();
  subA.reset();  // a second reset does nothing
  // The move hands over the duty to remove b. subB becomes inactive, and b goes on being called
  // until moved is overwritten below.
  base::Subscription moved = std::move(subB);
  EXPECT_FALSE(subB.active());  // NOLINT(bugprone-use-after-move): checking the moved-from state
  log_.clear();
  notify();
  EXPECT_EQ(log_, (Log{"b"}));
  moved = base::Subscription();  // assigning over a subscription removes what it held
  log_.clear();
  notify();
  EXPECT_TRUE(log_.empty());
}

TEST_F(ObserverListTest, StaleSubscriptionLeavesANewObserverAtTheSameAddressAlone) {
  auto old = make("old");
  auto sub = list_.subscribe(old);
  const Observer* address = old.get();
  old.reset();
  // The allocator may or may not hand out the same address; the rule holds either way.
  auto fresh = make("fresh");
  list_.add(fresh);
  // The subscription stands for the old observer's registration, not for an address. If it removed
  // by address alone, it could take out fresh whenever the memory had been reused.
  sub.reset();
  notify();
  EXPECT_EQ(log_, (Log{"fresh"})) << (fresh.get() == address ? "same address" : "new address");
}

TEST(ObserverListLifetimeTest, SubscriptionMayOutliveTheList) {
  auto o = std::make_shared<int>(0);
  // Both subscriptions are declared outside the block, so the lists they refer to are destroyed
  // first.
  base::Subscription sub;
  base::Subscription handler;
  {
    base::ObserverList<int> list;
    sub = list.subscribe(o);
    base::CallbackList<> callbacks;
    handler = callbacks.add([] {});
  }
  sub.reset();
  handler.reset();  // nothing left to remove from: does nothing
  EXPECT_FALSE(sub.active());
}

TEST(ObserverListLifetimeTest, ListDestroyedByAnObserverFinishesTheWalk) {
  // Held by a unique_ptr so that the handler can destroy the list in the middle of its own walk.
  auto list = std::make_unique<base::ObserverList<int>>();
  auto first = std::make_shared<int>(1);
  auto second = std::make_shared<int>(2);
  list->add(first);
  list->add(second);
  std::vector<int> heard;
  list->notify([&](int& v) {
    heard.push_back(v);
    // The first call destroys the list, yet the walk still reaches second. In that later call the
    // pointer is already empty, so the reset does nothing.
    list.reset();
  });
  EXPECT_EQ(heard, (std::vector<int>{1, 2}));
}

TEST(CallbackListTest, OwnerKeyedHandlersFollowTheSameRule) {
  base::CallbackList<int> list;
  Log log;
  auto a = std::make_shared<int>();
  auto b = std::make_shared<int>();
  list.add(a, [&](int v) { log.push_back("a1:" + std::to_string(v)); });
  // Removes its own entry by the owner's address while it is being called. The walk must still go
  // on to "sub".
  list.add(b, [&](int) {
    log.push_back("b");
    list.remove(b.get());
  });
  list.add(a, [&](int v) { log.push_back("a2:" + std::to_string(v)); });  // replaces in place
  // Without an owner, the handler lives as long as the returned subscription.
  auto sub = list.add([&](int) { log.push_back("sub"); });
  list.notify(7);
  EXPECT_EQ(log, (Log{"a2:7", "b", "sub"}));

  log.clear();
  // a's handler goes with its owner, sub's with its subscription, and b's already removed itself,
  // so the next notify finds nothing to call.
  a.reset();
  sub.reset();
  list.notify(8);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(list.empty());
}

// Keys make one owner several registrations; each (owner, key) is still registered once.
TEST(KeyedCallbackListTest, OneHandlerPerOwnerAndKeyFoundThroughAnyPointer) {
  struct First {
    virtual ~First() = default;
    int x = 0;
  };
  struct Second {
    virtual ~Second() = default;
    int y = 0;
  };
  struct Both : First, Second {};
  // An entry is identified by owner and key together. The four adds below make three entries,
  // because the last one meets the existing pair of a and "x".
  base::KeyedCallbackList<std::string, int> list;
  Log log;
  auto a = std::make_shared<Both>();
  auto b = std::make_shared<int>();
  std::shared_ptr<Second> aAsSecond = a;  // another address than the object's
  list.add(a, "x", [&](int v) { log.push_back("a.x1:" + std::to_string(v)); });
  list.add(b, "x", [&](int) { log.push_back("b.x"); });
  list.add(a, "y", [&](int) { log.push_back("a.y"); });
  list.add(aAsSecond, "x", [&](int v) { log.push_back("a.x2:" + std::to_string(v)); });  // replaces in place
  list.notify(1);
  // Calls just the entries whose key passes the test, still in order: "a.x2:2" and "b.x", but not
  // "a.y".
  list.notifyWhere([](const std::string& key) { return key == "x"; }, 2);
  EXPECT_EQ(log, (Log{"a.x2:1", "b.x", "a.y", "a.x2:2", "b.x"}));
  EXPECT_EQ(list.size(), 3u);

  log.clear();
  // Removes a's "x" through a pointer to its second base, and leaves a's "y" and b's "x" in place.
  list.remove(aAsSecond, [](const std::string& key) { return key == "x"; });
  list.notify(3);
  EXPECT_EQ(log, (Log{"b.x", "a.y"}));
  list.remove(b.get());  // by address: every key
  list.remove(a, [](const std::string&) { return true; });
  EXPECT_TRUE(list.empty());
}

TEST(CallbackListTest, HandlerResettingItsOwnSubscriptionFinishesItsCall) {
  base::CallbackList<> list;
  Log log;
  // Declared before the assignment so that the handler can capture it by reference and reset it
  // while running.
  base::Subscription self;
  self = list.add([&] {
    self.reset();  // the handler object stays alive until this call returns
    log.push_back("once");
  });
  auto other = list.add([&] { log.push_back("other"); });
  list.notify();
  list.notify();
  EXPECT_EQ(log, (Log{"once", "other", "other"}));
}

}  // namespace
