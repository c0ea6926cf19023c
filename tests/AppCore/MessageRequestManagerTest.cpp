/*
 * Checks that the message manager passes a value to every registered listener that answers the
 * exact message name, and that registering, unregistering or destroying listeners takes effect at
 * the right moment. The manager is one shared instance holding its listeners weakly, so the
 * fixture empties it before and after each test.
 */
#include "AppCore/MessageRequestManager.hpp"

#include "Platform/base/Object.hpp"
#include "Platform/base/TaskEnvironment.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using base::Value;

// A screen that answers "clickNearMate:".
class Listener : public base::Object {
 public:
  static std::shared_ptr<Listener> create(std::function<void(const Value&)> onClick = nullptr) {
    auto listener = std::shared_ptr<Listener>(new Listener());
    // The handler is stored in the listener itself, so it captures a raw pointer. A shared pointer
    // would keep the listener alive forever and defeat the test of destroyed listeners.
    listener->answer("clickNearMate:", [raw = listener.get(), onClick](const Value& row) {
      raw->received.push_back(row);
      if (onClick) { onClick(row); }
    });
    return listener;
  }
  std::vector<Value> received;

 private:
  Listener() = default;
};

class MessageRequestManagerTest : public testing::Test {
 protected:
  MessageRequestManagerTest() { manager().initData(); }
  ~MessageRequestManagerTest() override { manager().initData(); }
  static MessageRequestManager& manager() { return MessageRequestManager::shareManager(); }

  base::test::TaskEnvironment env_;
};

TEST_F(MessageRequestManagerTest, DeliversByExactNameOnce) {
  auto home = Listener::create();
  Value row = Value::dictionary({{"userid", "42"}, {"usertype", 1}});
  manager().registerNotification(home);
  // A second registration of the same object adds nothing, so one message is still heard once.
  manager().registerNotification(home);

  manager().executeMessage("clickNearMate:", row);
  ASSERT_EQ(home->received.size(), 1u);
  EXPECT_TRUE(home->received[0].isSameObject(row));  // the row object itself

  // Near misses: without the colon, an unrelated name, in other case, and empty. None of them may
  // reach the handler.
  for (const char* other : {"clickNearMate", "selectTypeCallback:", "clicknearmate:", ""}) {
    manager().executeMessage(other, row);
  }
  EXPECT_EQ(home->received.size(), 1u);

  manager().unregisterNotification(home.get());
  EXPECT_EQ(manager().listenerCountForTesting(), 0u);
  manager().executeMessage("clickNearMate:", row);
  EXPECT_EQ(home->received.size(), 1u);
  manager().unregisterNotification(home.get());  // not registered: nothing happens
}

TEST_F(MessageRequestManagerTest, DestroyedListenerIsSkippedNotKeptAlive) {
  auto replaced = Listener::create();
  std::weak_ptr<Listener> weak = replaced;
  auto current = Listener::create();
  manager().registerNotification(replaced);
  manager().registerNotification(current);

  replaced.reset();  // a replaced home tab that never unregistered
  EXPECT_TRUE(weak.expired());
  manager().executeMessage("clickNearMate:", Value("row"));
  EXPECT_EQ(current->received.size(), 1u);
  // After the delivery the destroyed listener no longer counts.
  EXPECT_EQ(manager().listenerCountForTesting(), 1u);
}

TEST_F(MessageRequestManagerTest, ChangesDuringADelivery) {
  auto late = Listener::create();
  // Declared ahead of the first listener because that one's handler refers to it, and filled in
  // before any message is sent.
  std::shared_ptr<Listener> second;
  auto first = Listener::create([&](const Value& row) {
    // Limits the changes to the first message, so "b" meets a settled list of listeners.
    if (row != Value("a")) { return; }
    manager().unregisterNotification(second.get());
    manager().registerNotification(late);
  });
  second = Listener::create();
  manager().registerNotification(first);
  manager().registerNotification(second);

  manager().executeMessage("clickNearMate:", Value("a"));
  EXPECT_EQ(first->received.size(), 1u);
  EXPECT_TRUE(second->received.empty());  // unregistered before its turn
  EXPECT_TRUE(late->received.empty());    // registered during: hears the next one
  manager().executeMessage("clickNearMate:", Value("b"));
  EXPECT_EQ(late->received.size(), 1u);
  // The first and the late listener remain, since the second was taken out.
  EXPECT_EQ(manager().listenerCountForTesting(), 2u);
}

}  // namespace
