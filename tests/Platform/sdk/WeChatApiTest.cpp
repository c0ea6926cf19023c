#include "Platform/sdk/WeChatApi.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/sdk/QQService.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// Keeps copies, so the responses can be examined after the callback has returned.
class Responses : public sdk::WeChatObserver {
 public:
  void onWeChatResponse(const sdk::WeChatResponse& response) override { heard.push_back(response); }
  std::vector<sdk::WeChatResponse> heard;
};

TEST(WeChatApiTest, HandsTheResponseInAReturningUrlToTheObserverLater) {
  base::test::TaskEnvironment env;
  auto api = sdk::WeChatApi::create();
  EXPECT_TRUE(api->registerWeChatApp("wx0123456789abcdef", "路骁会"));
  auto observer = std::make_shared<Responses>();

  using Kind = sdk::WeChatResponse::Kind;
  // For an address that is not handled, only `url` and `handled` are checked; the other fields are
  // fillers.
  struct Case {
    const char* url;
    bool handled;
    Kind kind;
    int errCode;
    const char* errStr;
  };
  // The scheme matches the registered id whatever its case, and the host gives the kind. The code
  // may come as `ret` or `errCode`: a number out of int's range is held at the nearest limit, and
  // a payment whose code is missing, empty or has trailing text gets -1, so it cannot pass for 0,
  // a success. The `oauth` address, also without a code, gives 0. Error text is percent-decoded,
  // with "+" read as a space.
  for (const Case& c : {
           Case{"wx0123456789abcdef://pay/?returnKey=&ret=0", true, Kind::Payment, 0, ""},
           Case{"WX0123456789ABCDEF://pay/?ret=-1&errStr=%E6%94%AF%E4%BB%98+failed", true, Kind::Payment, -1,
                "支付 failed"},
           Case{"wx0123456789abcdef://sendmsg/?errCode=-2", true, Kind::SendMessage, -2, ""},
           Case{"wx0123456789abcdef://oauth?code=1", true, Kind::Other, 0, ""},
           // Read as 32 bits, 4294967296 wrapped to 0 and showed a payment as paid.
           Case{"wx0123456789abcdef://pay/?errCode=4294967296", true, Kind::Payment, INT_MAX, ""},
           Case{"wx0123456789abcdef://pay/?errCode=-99999999999999999999", true, Kind::Payment, INT_MIN, ""},
           Case{"wx0123456789abcdef://pay/?errCode=0junk", true, Kind::Payment, -1, ""},
           Case{"wx0123456789abcdef://pay/?errCode=", true, Kind::Payment, -1, ""},
           Case{"wx0123456789abcdef://pay/", true, Kind::Payment, -1, ""},
           Case{"tencent12345://qzapp", false, Kind::Other, 0, ""},
           Case{"not a url", false, Kind::Other, 0, ""},
       }) {
    SCOPED_TRACE(c.url);
    // One observer serves all the cases, so what the previous one left must go first.
    observer->heard.clear();
    EXPECT_EQ(api->handleWeChatURL(c.url, observer), c.handled);
    EXPECT_TRUE(observer->heard.empty()) << "never inside the call";
    env.runUntilIdle();
    // An assertion rather than an expectation, as heard[0] is read next.
    ASSERT_EQ(observer->heard.size(), c.handled ? 1u : 0u);
    if (c.handled) {
      EXPECT_EQ(observer->heard[0].kind, c.kind);
      EXPECT_EQ(observer->heard[0].errCode, c.errCode);
      EXPECT_EQ(observer->heard[0].errStr, c.errStr);
    }
  }
}

TEST(WeChatApiTest, InstalledFlagsAreWhatTheTestSays) {
  base::test::TaskEnvironment env;
  auto weChat = sdk::WeChatApi::create();
  auto qq = sdk::QQService::create();
  EXPECT_FALSE(weChat->weChatInstalled());
  EXPECT_FALSE(qq->qqInstalled());
  weChat->setInstalled(true);
  qq->setInstalled(true);
  EXPECT_TRUE(weChat->weChatInstalled());
  EXPECT_TRUE(qq->qqInstalled());
  // One read before setInstalled and one after it make two for each service.
  EXPECT_EQ(weChat->calls().count("weChatInstalled"), 2u);
  EXPECT_EQ(qq->calls().count("qqInstalled"), 2u);
}

}  // namespace
