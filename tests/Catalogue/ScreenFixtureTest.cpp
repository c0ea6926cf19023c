/*
 * Checks the screen test fixture itself: a pushed screen lands in the test's window, and a request
 * posted to the shared manager stays pending until the test answers it.
 */
#include "tests/support/ScreenFixture.hpp"

#include "AppCore/HttpManager.hpp"
#include "AppCore/HttpRequest.hpp"
#include "Catalogue/RVCityListCtr.hpp"

#include <gtest/gtest.h>

#include <string>

namespace appcore::test {
namespace {

TEST_F(ScreenTest, APushedScreenIsShownAndItsRequestsWaitForTheTest) {
  auto screen = RVCityListCtr::create(1, "上海");
  push(screen);
  EXPECT_EQ(nav_->topViewController(), screen);
  EXPECT_EQ(screen->view()->window(), window_);
  EXPECT_EQ(AppDelegate::delegate(), appDelegate_);

  std::string answered;
  HttpManager::shareManager()->post(HttpRequest::requestWithApi(
      "/city", [&](const auto&, const base::Value& reply) { answered = reply["data"].text(); },
      [&](const auto&, const std::string& msg) { answered = "failed: " + msg; }));
  env_.runUntilIdle();
  // The chooser's own city list and this request: nothing left the process.
  ASSERT_EQ(transport_->pendingIds().size(), 2u);
  EXPECT_TRUE(answered.empty());
  // The request posted last is at the back; the chooser's own request is never answered. A status
  // of 1 picks the first callback, so no "failed: " prefix appears.
  ASSERT_TRUE(transport_->replyJson(transport_->pendingIds().back(),
                                    base::Value::dictionary({{"status", 1}, {"data", "上海"}})));
  env_.runUntilIdle();
  EXPECT_EQ(answered, "上海");
}

}  // namespace
}  // namespace appcore::test
