/*
 * Checks when a ReachabilityWatcher reports and with what value, first with values set by hand,
 * then with probes of local ports. Reports arrive on later run-loop turns, so a test acts, sees
 * that nothing came yet, runs the loop and compares the whole list, which also exposes repeats and
 * wrong order.
 */
#include "Platform/net/ReachabilityWatcher.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "tests/support/FakeProductServer.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace net {
namespace {

class ReachabilityWatcherTest : public testing::Test {
 protected:
  ReachabilityWatcher::Handler recorder() {
    // The handler writes through `this`, so it must not run once the fixture is gone.
    return [this](bool reachable) { reports_.push_back(reachable); };
  }

  base::test::TaskEnvironment env_;
  std::vector<bool> reports_;
};

TEST_F(ReachabilityWatcherTest, DrivenWatcherReportsFirstValueAndChangesOnLaterTurns) {
  auto watcher = ReachabilityWatcher::createForTesting();
  watcher->start(recorder());
  env_.runUntilIdle();
  // Starting alone gives no report while no value is known.
  EXPECT_TRUE(reports_.empty());
  EXPECT_FALSE(watcher->isDetermined());

  watcher->setReachableForTesting(true);
  EXPECT_TRUE(reports_.empty());  // never synchronously
  env_.runUntilIdle();
  watcher->setReachableForTesting(true);  // no change, no report
  env_.runUntilIdle();
  watcher->setReachableForTesting(false);
  env_.runUntilIdle();
  EXPECT_EQ(reports_, (std::vector<bool>{true, false}));

  // This is a change from false to true, so without the stop() below the list would become {true,
  // false, true}.
  watcher->setReachableForTesting(true);
  watcher->stop();  // drops the report on its way
  env_.runUntilIdle();
  EXPECT_EQ(reports_, (std::vector<bool>{true, false}));
}

TEST_F(ReachabilityWatcherTest, ValueSetBeforeStartIsReportedAfterStartNotInsideIt) {
  auto watcher = ReachabilityWatcher::createForTesting();
  // A first value of false is reported like any other, although nothing has changed from true.
  watcher->setReachableForTesting(false);
  watcher->start(recorder());
  EXPECT_TRUE(reports_.empty());
  env_.runUntilIdle();
  EXPECT_EQ(reports_, (std::vector<bool>{false}));
  EXPECT_TRUE(watcher->isDetermined());
  EXPECT_FALSE(watcher->isReachable());
}

TEST_F(ReachabilityWatcherTest, ProbesAListeningAndARefusingPort) {
  test::FakeProductServer server;
  test::RefusingPort refusing;
  auto up = ReachabilityWatcher::create("127.0.0.1", server.port());
  auto down = ReachabilityWatcher::create("localhost", refusing.port());
  std::vector<bool> upReports, downReports;
  up->start([&](bool r) { upReports.push_back(r); });
  down->start([&](bool r) { downReports.push_back(r); });
  EXPECT_TRUE(upReports.empty() && downReports.empty());
  // The two probes may finish in either order, so the wait is for both.
  ASSERT_TRUE(env_.runUntil([&] { return !upReports.empty() && !downReports.empty(); }));
  EXPECT_EQ(upReports, (std::vector<bool>{true}));
  EXPECT_EQ(downReports, (std::vector<bool>{false}));
}

TEST_F(ReachabilityWatcherTest, ReportsWhenTheHostGoesAwayAtTheNextProbe) {
  test::FakeProductServer server;
  auto watcher = ReachabilityWatcher::create("127.0.0.1", server.port(), /*intervalSeconds=*/5);
  watcher->start(recorder());
  // The first report has to be in before the server stops; otherwise the first probe could already
  // fail and the list would never start with true.
  ASSERT_TRUE(env_.runUntil([&] { return reports_.size() == 1; }));

  server.stop();
  // Moves time by exactly the 5-second interval, which makes the next probe due; its result is
  // then waited for separately.
  env_.fastForwardBy(5);
  ASSERT_TRUE(env_.runUntil([&] { return reports_.size() == 2; }));
  EXPECT_EQ(reports_, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace net
