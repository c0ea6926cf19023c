// The chat connection's thread: posts from anywhere run there in order, and what it hands to
// the main thread goes once a pass.

#include "Platform/sdk/XmppLoop.hpp"

#include "Platform/base/TaskEnvironment.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace loop_test {

// Tasks posted from several threads run on the loop's thread, each thread's in its order;
// what the loop's thread hands to the main thread waits for the pass's end, in order, and a
// hand-over from elsewhere goes at once; a stop runs what was posted before it.
TEST(XmppLoopTest, PostsRunOnTheThreadInOrderAndTheMainThreadHearsOnceAPass) {
  base::test::TaskEnvironment env;
  sdk::XmppLoop loop;
  std::vector<int> ran;  // the loop's thread only
  std::atomic<bool> heldBack{false};
  std::vector<std::string> main;
  loop.start([&] {
    while (!loop.stopping()) {
      loop.runTasks();
      loop.flushToMain();
      loop.wait(-1, 0, -1);
    }
    loop.runTasks();
  });
  std::thread a([&] {
    for (int i = 0; i < 500; ++i) {
      loop.post([&ran, i] { ran.push_back(i); });
    }
  });
  std::thread b([&] {
    for (int i = 1000; i < 1500; ++i) {
      loop.post([&ran, i] { ran.push_back(i); });
    }
  });
  a.join();
  b.join();
  loop.post([&] {
    loop.toMain([&] { main.push_back("first"); });
    loop.toMain([&] { main.push_back("second"); });
    heldBack = true;
  });
  ASSERT_TRUE(env.runUntil([&] { return main.size() == 2; }, 60));
  EXPECT_TRUE(heldBack);
  EXPECT_EQ(main, (std::vector<std::string>{"first", "second"}));
  loop.toMain([&] { main.push_back("from the main thread"); });
  env.runUntilIdle();
  EXPECT_EQ(main.back(), "from the main thread");
  loop.post([&ran] { ran.push_back(-1); });
  loop.stop();
  ASSERT_EQ(ran.size(), 1001u);
  EXPECT_EQ(ran.back(), -1);
  ran.pop_back();
  std::vector<int> fromA, fromB;
  for (int value : ran) { (value < 1000 ? fromA : fromB).push_back(value); }
  EXPECT_TRUE(std::is_sorted(fromA.begin(), fromA.end()));
  EXPECT_TRUE(std::is_sorted(fromB.begin(), fromB.end()));
}

}  // namespace loop_test
