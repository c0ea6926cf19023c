/*
 * Exercises mock-time task running: serial queues, the global queue, the main run loop and the
 * reset hooks. Most tests post work whose reply comes back to the main thread, drive it with
 * runUntilIdle or fastForwardBy, then check what the lambdas recorded through captured references.
 * Replies write plain variables because they run on the main thread, while work that runs
 * elsewhere writes atomics or holds a mutex. The last two tests build their own environment in an
 * inner scope, since what they check happens in its destructor.
 */
#include "Platform/base/TaskEnvironment.hpp"

#include "Platform/base/Queues.hpp"
#include "Platform/base/ResetRegistry.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/TaskAndReply.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using base::test::TaskEnvironment;

// Records whether its last copy died on the main thread.
struct DeathProbe {
  struct Record {
    // Atomic because the last copy could die on a worker thread while the test reads on main.
    std::atomic<bool> destroyed{false};
    std::atomic<bool> onMain{false};
  };
  explicit DeathProbe(std::shared_ptr<Record> r) : record(std::move(r)) {}
  // Declaring the copy constructor means no move constructor is generated, so moving a lambda that
  // holds a probe copies it. The temporaries left behind then die with a count above 2 and record
  // nothing.
  DeathProbe(const DeathProbe&) = default;
  ~DeathProbe() {
    if (record && record.use_count() == 2) {  // the last copy; the test holds the other reference
      record->onMain = base::isMainThread();
      // Set after onMain, so a reader that sees destroyed also sees the final onMain.
      record->destroyed = true;
    }
  }
  std::shared_ptr<Record> record;
};

class TaskEnvironmentTest : public testing::Test {
 protected:
  TaskEnvironment env_;
  // Declared after env_, so it is released first, while the environment still exists.
  std::shared_ptr<base::SerialQueue> queue_ = base::SerialQueue::create("test");
};

TEST_F(TaskEnvironmentTest, RunUntilIdleWaitsForQueuesAndWhatTheyPostBack) {
  // A chain main → queue → main → global queue → main finishes within one call, so a
  // count checked afterwards is final: nothing else arrives.
  std::vector<std::string> log;
  base::postTaskAndReply(
      *queue_, [] { return 2; },
      [&](int n) {
        log.push_back("reply " + std::to_string(n));
        // Posted from inside a reply, so runUntilIdle has to wait for work that did not exist when
        // it was called.
        base::postTaskAndReply(
            base::globalQueue(), [] {}, [&] { log.push_back("second reply"); });
      });
  // The 50 increments may overlap on worker threads and their order is open, so the counter is
  // atomic and only the total is checked.
  std::atomic<int> plain{0};
  for (int i = 0; i < 50; ++i) {
    base::dispatchGlobal([&] { ++plain; });
  }
  EXPECT_TRUE(log.empty());  // never inside the call
  env_.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"reply 2", "second reply"}));
  EXPECT_EQ(plain, 50);
  EXPECT_EQ(env_.now(), 0);  // queue work takes no mock time
}

TEST_F(TaskEnvironmentTest, FastForwardRunsAWorkersReplyAtTheTimeItWasAskedFor) {
  std::vector<std::string> log;
  base::RunLoop::main().postDelayed(1, [&] {
    base::postTaskAndReply(
        *queue_, [] { return 7; },
        [&](int n) { log.push_back("reply " + std::to_string(n) + " at " + std::to_string(env_.now())); });
  });
  base::RunLoop::main().postDelayed(1.5, [&] { log.push_back("later task at " + std::to_string(env_.now())); });
  // Stops just short of the task at 1, so nothing may have run yet.
  env_.fastForwardBy(0.999);
  EXPECT_TRUE(log.empty());
  // Moves from 0.999 to 10.999, past both tasks. The worker's reply must still run at 1, before
  // the clock goes on to 1.5; otherwise it would log a later time or come second.
  env_.fastForwardBy(10);
  EXPECT_EQ(log,
            (std::vector<std::string>{"reply 7 at " + std::to_string(1.0), "later task at " + std::to_string(1.5)}));
}

TEST_F(TaskEnvironmentTest, TheReplyRunsAndDiesOnMainAndIsDroppedWithItsOwner) {
  auto ran = std::make_shared<DeathProbe::Record>();
  std::atomic<bool> workOffMain{false};
  int replies = 0;
  base::postTaskAndReply(
      *queue_, [&] { workOffMain = !base::isMainThread(); }, [&replies, probe = DeathProbe(ran)] { ++replies; });
  env_.runUntilIdle();
  EXPECT_TRUE(workOffMain);
  EXPECT_EQ(replies, 1);
  EXPECT_TRUE(ran->destroyed);
  EXPECT_TRUE(ran->onMain);

  struct Owner {
    int replies = 0;
  };
  auto owner = std::make_shared<Owner>();
  auto dropped = std::make_shared<DeathProbe::Record>();
  std::atomic<int> works{0};
  base::postTaskAndReply(
      *queue_, std::weak_ptr<Owner>(owner), [&] { ++works; },
      [probe = DeathProbe(dropped)](Owner& self) { ++self.replies; });
  auto kept = std::make_shared<Owner>();
  // The contrast to the dropped reply: this owner stays alive, so its reply runs and adds 3 to 0.
  base::postTaskAndReply(
      *queue_, std::weak_ptr<Owner>(kept), [] { return 3; }, [](Owner& self, int n) { self.replies += n; });
  std::weak_ptr<Owner> gone = owner;
  // The owner goes before the loop runs, so the reply finds it gone. The weak pointer in gone
  // shows that the posted task did not keep it alive.
  owner.reset();
  env_.runUntilIdle();
  EXPECT_EQ(works, 1);  // the work runs either way
  EXPECT_TRUE(gone.expired());
  EXPECT_TRUE(dropped->destroyed);
  EXPECT_TRUE(dropped->onMain);
  EXPECT_EQ(kept->replies, 3);
}

TEST_F(TaskEnvironmentTest, AQueueDestroyedWithWorkQueuedFinishesItWithoutBlockingMain) {
  std::vector<int> replies;
  {
    auto queue = base::SerialQueue::create("short-lived");
    for (int i = 0; i < 5; ++i) {
      base::postTaskAndReply(
          *queue, [i] { return i; }, [&](int n) { replies.push_back(n); });
    }
  }  // the destructor returns at once; the thread finishes the queue, then ends
  env_.runUntilIdle();
  EXPECT_EQ(replies, (std::vector<int>{0, 1, 2, 3, 4}));
}

// The outer scope keeps the gate, the queue and the record alive past the environment, so they can
// be checked after it ends.
TEST(TaskEnvironmentEndTest, DropsQueuedWorkOnMainAndWaitsForRunningWork) {
  // The running task holds until the fence has dropped the one queued behind it: the
  // dropped task's capture releases it from its destructor.
  struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool started = false;
    bool released = false;
    bool finished = false;
  };
  auto gate = std::make_shared<Gate>();
  struct Releaser {
    Gate* gate;
    std::shared_ptr<DeathProbe::Record> record = std::make_shared<DeathProbe::Record>();
    explicit Releaser(Gate* g) : gate(g) {}
    Releaser(const Releaser&) = default;
    ~Releaser() {
      // Three references exist when the local releaser dies at the end of the scope: its own, the
      // test's and the queued task's. It therefore does nothing, and the environment's destructor,
      // which runs next, drops the task's copy at a count of 2.
      if (record.use_count() != 2) { return; }  // not the last copy yet (the test keeps one reference)
      record->onMain = base::isMainThread();
      record->destroyed = true;
      std::lock_guard lock(gate->mutex);
      gate->released = true;
      gate->cv.notify_all();
    }
  };
  auto queue = base::SerialQueue::create("fenced");
  std::shared_ptr<DeathProbe::Record> droppedRecord;
  bool droppedRan = false;
  int replies = 0;
  {
    TaskEnvironment env;
    base::postTaskAndReply(
        *queue,
        [gate] {
          std::unique_lock lock(gate->mutex);
          gate->started = true;
          gate->cv.notify_all();
          gate->cv.wait(lock, [&] { return gate->released; });
          gate->finished = true;
        },
        [&replies] { ++replies; });
    Releaser releaser(gate.get());
    droppedRecord = releaser.record;
    queue->async([releaser, &droppedRan] { droppedRan = true; });
    {
      // Waiting for started ensures that the first task is running and not itself dropped from the
      // queue. The inner scope gives the mutex back before the environment ends, because
      // Releaser's destructor locks it on this same thread and would otherwise deadlock.
      std::unique_lock lock(gate->mutex);
      gate->cv.wait(lock, [&] { return gate->started; });
    }
  }  // fence: drop the queued task (on main), wait for the running one, drop its reply
  std::lock_guard lock(gate->mutex);
  EXPECT_TRUE(gate->finished);
  EXPECT_FALSE(droppedRan);
  EXPECT_TRUE(droppedRecord->destroyed);
  EXPECT_TRUE(droppedRecord->onMain);
  EXPECT_EQ(replies, 0);
  EXPECT_EQ(base::RunLoop::main().pendingCount(), 0u);
}

TEST(ResetRegistryTest, HooksRunNewestFirstAtTheEnvironmentsEndAndRegisterOnce) {
  static std::vector<std::string> log;  // hooks stay registered for the whole process
  // In a repeated run within one process the names are already registered, and the earlier hooks
  // write to this same static log, so it must start empty.
  log.clear();
  {
    TaskEnvironment env;
    for (const char* name : {"test.platform", "test.kit", "test.app"}) {
      base::registerResetForTesting(name, [name] { log.push_back(name); });
    }
    // The name is taken, so this hook is ignored: its text is absent from the log below and the
    // name is listed once.
    base::registerResetForTesting("test.platform", [] { log.push_back("a second hook"); });
    EXPECT_TRUE(log.empty());
  }
  EXPECT_EQ(log, (std::vector<std::string>{"test.app", "test.kit", "test.platform"}));
  auto names = base::registeredResetsForTesting();
  EXPECT_EQ(std::count(names.begin(), names.end(), "test.platform"), 1);
}

}  // namespace
