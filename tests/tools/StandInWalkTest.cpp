#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

// The stand-ins' and the system's automation commands on a signed-in app: the phone goes
// to the background and back, the notifications are listed, a social login answer with
// nothing waiting is refused, and a payment preset waits for the next payment.
TEST(StandInWalkTest, BackgroundNotificationsAndAnswersWithNothingWaiting) {
  Session s(tools::test::signedInDefaults(tools::test::kTestOwnerCarNeed));
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(s.idle());

  EXPECT_EQ(s.value({{"command", "background"}}), (Json{{"state", "background"}}));
  EXPECT_EQ(s.value({{"command", "background"}}), (Json{{"state", "background"}}));
  Json listed = s.value({{"command", "notifications"}});
  EXPECT_EQ(listed["state"], "background");
  EXPECT_EQ(listed["delivered"], Json::array());
  EXPECT_EQ(listed["banner"], nullptr);
  EXPECT_EQ(s.value({{"command", "foreground"}}), (Json{{"state", "active"}}));
  EXPECT_EQ(s.value({{"command", "notifications"}})["badge"], 0) << "the recount on the way back";

  EXPECT_EQ(s.call({{"command", "socialLogin"}, {"account", "sandbox-qq-9101"}})["error"]["error"], "no such alert");
  EXPECT_EQ(s.call({{"command", "socialLogin"}})["error"]["error"], "invalid argument");
  EXPECT_EQ(s.call({{"command", "socialLogin"}, {"account", ""}})["error"]["error"], "invalid argument");

  // Nothing waits in the payment app: the status answers the next payment.
  EXPECT_EQ(s.value({{"command", "payment"}, {"resultStatus", 9000}}),
            (Json{{"resultStatus", 9000}, {"handedBack", false}, {"preset", true}}));
  EXPECT_TRUE(s.quit());
}

}  // namespace
