#include "Platform/base/BeforeExit.hpp"

#include "Platform/base/Queues.hpp"
#include "Platform/base/TaskEnvironment.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace base {
namespace {

// Stops run newest first and only for owners still alive; queue tasks already queued
// are finished before the call returns; each stop runs once.
TEST(BeforeExitTest, StopsLiveOwnersNewestFirstThenFinishesQueuedWork) {
  test::TaskEnvironment env;
  std::string order;
  auto first = std::make_shared<int>(1);
  auto gone = std::make_shared<int>(2);
  auto last = std::make_shared<int>(3);
  registerStopBeforeExit(first, [&] { order += "first "; });
  registerStopBeforeExit(gone, [&] { order += "gone "; });
  registerStopBeforeExit(last, [&] { order += "last "; });
  gone.reset();

  auto queue = SerialQueue::create("before-exit-test");
  auto finished = std::make_shared<std::atomic<int>>(0);
  for (int i = 0; i < 3; ++i) {
    queue->async([finished] { ++*finished; });
  }
  queue.reset();  // its detached worker still owes the three tasks

  EXPECT_TRUE(stopWorkersBeforeExit());
  EXPECT_EQ(order, "last first ");
  EXPECT_EQ(finished->load(), 3);
  EXPECT_TRUE(stopWorkersBeforeExit());
  EXPECT_EQ(order, "last first ");
}

}  // namespace
}  // namespace base
