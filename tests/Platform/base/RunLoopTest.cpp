/*
 * Checks the main run loop and what builds on it: delayed tasks, timers, work on other threads and
 * messages sent to objects by name. Delays run on a mock clock, so fastForwardBy moves the time on
 * and runs what falls due without real waiting. Worker tasks run on real threads and post their
 * results back to the main loop, where runUntilIdle picks them up.
 */
#include "Platform/base/RunLoop.hpp"

#include "Platform/base/Object.hpp"
#include "Platform/base/Queues.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/base/Timer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// env_ comes before loop_, so the environment is in place when the main loop is first asked for.
class RunLoopTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
  base::RunLoop& loop_ = base::RunLoop::main();
};

TEST_F(RunLoopTest, RunsTasksInDueOrderAndEqualTimesFifo) {
  std::vector<int> order;
  // Posted out of order on purpose: each number is the place expected in the run order. The two
  // tasks due at 1 keep the order in which they were posted.
  loop_.postDelayed(2, [&] { order.push_back(3); });
  loop_.postDelayed(1, [&] { order.push_back(1); });
  loop_.postDelayed(1, [&] { order.push_back(2); });
  loop_.post([&] { order.push_back(0); });
  // Stops just short of 2, so the last task must still be waiting. The further 0.001 brings it
  // due.
  env_.fastForwardBy(1.999);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  env_.fastForwardBy(0.001);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(RunLoopTest, TaskSeesItsOwnDueTimeAndPostsFromInside) {
  std::vector<double> seen;
  // The clock stands at the due time while a task runs, not at the end of the jump. The inner task
  // is therefore due at 1 + 1 = 2 and still runs within the same jump to 5.
  loop_.postDelayed(1, [&] {
    seen.push_back(env_.now());
    loop_.postDelayed(1, [&] { seen.push_back(env_.now()); });
  });
  env_.fastForwardBy(5);
  EXPECT_EQ(seen, (std::vector<double>{1, 2}));
  EXPECT_EQ(env_.now(), 5);
}

TEST_F(RunLoopTest, CancelStopsATaskAndIsHarmlessAfterwards) {
  int ran = 0;
  auto handle = loop_.postDelayed(1, [&] { ++ran; });
  auto copy = handle;
  // A copied handle refers to the same task, so cancelling the copy stops it.
  copy.cancel();
  env_.fastForwardBy(2);
  EXPECT_EQ(ran, 0);

  auto later = loop_.postDelayed(1, [&] { ++ran; });
  env_.fastForwardBy(1);
  // The task has already run, so cancelling it now has no effect.
  later.cancel();
  EXPECT_EQ(ran, 1);
}

TEST_F(RunLoopTest, WallClockFollowsMockTime) {
  double before = base::Clock::current().wallNow();
  env_.fastForwardBy(60);
  EXPECT_DOUBLE_EQ(base::Clock::current().wallNow(), before + 60);
  env_.setWallNow(1000);
  EXPECT_DOUBLE_EQ(base::Clock::current().wallNow(), 1000);
}

class TimerTest : public RunLoopTest {};

TEST_F(TimerTest, RepeatsUntilInvalidated) {
  int fired = 0;
  // Ticks fall at 1, 2 and 3, so 2.5 gives two of them and the next half second brings the third.
  auto timer = base::Timer::create(1.0, /*repeats=*/true, [&] { ++fired; });
  env_.fastForwardBy(2.5);
  EXPECT_EQ(fired, 2);
  env_.fastForwardBy(0.5);
  EXPECT_EQ(fired, 3);
  timer->invalidate();
  env_.fastForwardBy(10);
  EXPECT_EQ(fired, 3);
}

TEST_F(TimerTest, FireRunsATickNowAndEndsAOneShotTimer) {
  int fired = 0;
  auto oneShot = base::Timer::create(5, /*repeats=*/false, [&] { ++fired; });
  // The tick runs before fire() returns and uses up the one-shot timer, so the tick planned for 5
  // never comes.
  oneShot->fire();
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(oneShot->isValid());
  env_.fastForwardBy(10);
  EXPECT_EQ(fired, 1);

  auto repeating = base::Timer::create(5, /*repeats=*/true, [&] { ++fired; });
  repeating->fire();
  EXPECT_EQ(fired, 2);
  env_.fastForwardBy(5);  // the schedule is unchanged by fire()
  EXPECT_EQ(fired, 3);
  repeating->invalidate();
}

TEST_F(TimerTest, KeepsItsTargetAliveUntilInvalidatedAndMayInvalidateInsideTick) {
  auto target = std::make_shared<int>(0);
  std::weak_ptr<int> weak = target;
  // The block copies the pointer, so the timer shares ownership of the target after the test has
  // let go of it.
  std::shared_ptr<base::Timer> timer = base::Timer::create(1, /*repeats=*/true, [target] { ++*target; });
  std::weak_ptr<base::Timer> weakTimer = timer;
  target.reset();
  timer.reset();  // nobody but the run loop holds it now
  env_.fastForwardBy(3);
  ASSERT_FALSE(weak.expired());
  EXPECT_EQ(*weak.lock(), 3);

  // Invalidating makes the timer give up its block, and with it the last reference to the target.
  weakTimer.lock()->invalidate();
  env_.fastForwardBy(1);
  EXPECT_TRUE(weak.expired());

  int ticks = 0;
  std::shared_ptr<base::Timer> self;
  self = base::Timer::create(1, /*repeats=*/true, [&] {
    // Invalidates the timer from within its own second tick. The remaining seconds of the jump
    // bring no further tick.
    if (++ticks == 2) { self->invalidate(); }
  });
  env_.fastForwardBy(10);
  EXPECT_EQ(ticks, 2);
}

TEST_F(RunLoopTest, WorkerRepliesArriveInOrderOnMain) {
  auto queue = base::SerialQueue::create("worker");
  std::vector<int> received;
  for (int i = 0; i < 100; ++i) {
    queue->async([this, i, &received] {
      // Replies come back to main; `received` is only touched there.
      loop_.postFromAnyThread([i, &received] {
        EXPECT_TRUE(base::isMainThread());
        received.push_back(i);
      });
    });
  }
  // Has to wait for the worker as well as the main loop, since some replies may not have been
  // posted yet.
  env_.runUntilIdle();
  ASSERT_EQ(received.size(), 100u);
  for (int i = 0; i < 100; ++i) { EXPECT_EQ(received[i], i); }
  // The condition never holds, so runUntil gives up after the time limit and returns false.
  EXPECT_FALSE(env_.runUntil([] { return false; }, 0.01));
}

TEST_F(RunLoopTest, GlobalQueueRunsOffMain) {
  // Atomic because the worker thread writes it. done can be a plain bool, as it is set by a task
  // on the main loop.
  std::atomic<bool> offMain{false};
  bool done = false;
  base::dispatchGlobal([&] {
    offMain = !base::isMainThread();
    base::RunLoop::main().postFromAnyThread([&] { done = true; });
  });
  env_.runUntilIdle();
  EXPECT_TRUE(done);
  EXPECT_TRUE(offMain);
}

TEST_F(RunLoopTest, EndOfTurnObserversRunAfterTasks) {
  std::vector<std::string> order;
  auto observer = loop_.addEndOfTurnObserver([&] { order.push_back("end"); });
  loop_.post([&] { order.push_back("task"); });
  env_.runUntilIdle();
  // Only the first two entries are fixed, because the observer may run at the end of more than one
  // turn.
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[0], "task");
  EXPECT_EQ(order[1], "end");
  observer.reset();
  order.clear();
  env_.runUntilIdle();
  EXPECT_TRUE(order.empty());
}

class Screen : public base::Object {
 public:
  // Uses new directly, because make_shared could not reach the private constructor.
  static std::shared_ptr<Screen> create() { return std::shared_ptr<Screen>(new Screen); }
  std::vector<std::string> got;

 private:
  Screen() {
    answer("clickNearMate:", [this](const base::Value& v) { got.push_back(v.description()); });
  }
};

TEST_F(RunLoopTest, ObjectAnswersMessagesByName) {
  auto screen = Screen::create();
  EXPECT_TRUE(screen->answers("clickNearMate:"));
  EXPECT_FALSE(screen->answers("other:"));
  screen->perform("clickNearMate:", "12");
  screen->perform("other:", "ignored");
  EXPECT_EQ(screen->got, (std::vector<std::string>{"12"}));

  screen->performAfterDelay("clickNearMate:", 1, 0.5);
  screen->performAfterDelay("clickNearMate:", 2, 0.5);
  // Drops both waiting performs of this name. The one requested afterwards is not affected, so
  // just "3" arrives.
  screen->cancelPerforms("clickNearMate:");
  screen->performAfterDelay("clickNearMate:", 3, 0.5);
  env_.fastForwardBy(1);
  EXPECT_EQ(screen->got, (std::vector<std::string>{"12", "3"}));

  screen->performAfterDelay("clickNearMate:", 4, 0.5);
  std::weak_ptr<Screen> weak = screen;
  screen.reset();  // gone before the perform falls due
  env_.fastForwardBy(1);
  EXPECT_TRUE(weak.expired());
}

}  // namespace
