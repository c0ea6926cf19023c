/*
 * Tests the detail screen of one mate. The record it is made with supplies only the id; pushing
 * the screen fetches the profile, and the labels are filled from the reply. Until a reply succeeds
 * dataArr() stays empty, and then the button at the bottom has nothing to act on.
 */
#include "Community/RVNearMateDetailCtr.hpp"

#include "Platform/ui/Button.hpp"
#include "Platform/ui/Label.hpp"
#include "tests/Community/PeopleFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace community::test {
namespace {

using base::Value;

constexpr const char* kMateBehavior = "getCarMateInfo";

class RVNearMateDetailCtrTest : public PeopleTest {
 protected:
  // Each call makes a new screen and pushes it on top of the last, which lets one test open
  // several.
  void open() {
    screen_ = RVNearMateDetailCtr::create(Value::dictionary({{"userid", "5005"}, {"nickname", "老司机"}}));
    push(screen_);
  }
  // The need is a Value so that a test can send text, a number or null in its place.
  static Value profile(Value need) {
    return Value::dictionary({{"nickname", "老司机"},
                              {"username", "13912345005"},
                              {"requirementtype", std::move(need)},
                              {"requirementbatch", "吉利"},
                              {"avator", "http://img.test/a.png"}});
  }

  std::shared_ptr<RVNearMateDetailCtr> screen_;
};

TEST_F(RVNearMateDetailCtrTest, FetchesTheProfileOfTheRecordItWasMadeWith) {
  open();
  EXPECT_EQ(screen_->title(), "团友信息");
  EXPECT_EQ(overlayText(screen_->view()), "请稍候");
  // The record's "userid" travels under another name, "memberid".
  ASSERT_EQ(sent(kMateBehavior).size(), 1u);
  EXPECT_EQ(field(sent(kMateBehavior)[0], "memberid"), "5005");
  EXPECT_EQ(screen_->dataArr().size(), 0u);
  ASSERT_TRUE(replyOk(kMateBehavior, profile("1")));
  EXPECT_EQ(overlayText(screen_->view()), "");
  EXPECT_EQ(screen_->requirement()->text(), "我要车险");
  // The middle four digits are hidden: 13912345005 keeps 139 and 5005.
  EXPECT_EQ(screen_->phone()->text(), "139****5005");
  EXPECT_EQ(screen_->brand()->text(), "吉利");
  picture("near_mate_detail.png");
}

TEST_F(RVNearMateDetailCtrTest, TheNeedLabelKnowsThreeNeeds) {
  struct Case {
    Value need;
    const char* shown;
  };
  // Text and numbers are read alike ("0" and 2). Null must not pass for 0, so it shows "暂无" just
  // like the unknown "3"; need 1 is covered by the test above.
  const Case cases[] = {{"0", "我要买车"}, {2, "我要保养"}, {"3", "暂无"}, {Value(), "暂无"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    open();
    ASSERT_TRUE(replyOk(kMateBehavior, profile(c.need)));
    EXPECT_EQ(screen_->requirement()->text(), c.shown);
  }
}

TEST_F(RVNearMateDetailCtrTest, AFailureSaysSoAndTheButtonDoesNothing) {
  open();
  ASSERT_TRUE(replyFail(kMateBehavior, "用户不存在"));
  EXPECT_EQ(overlayText(screen_->view()), "用户不存在");
  EXPECT_EQ(screen_->dataArr().size(), 0u);
  env_.fastForwardBy(2);  // the toast goes
  // With no profile loaded the tap neither opens a screen nor leaves anything in sentRequests().
  ASSERT_TRUE(ui().tap(screen_->addFrienchBg()));
  env_.runUntilIdle();
  EXPECT_EQ(top(), screen_);
  EXPECT_TRUE(sentRequests().empty());
}

TEST_F(RVNearMateDetailCtrTest, TakesItsRecordByMessageWhenMadeByName) {
  screen_ = RVNearMateDetailCtr::create(Value::dictionary());
  // The message must arrive before the push, because the push sends the request and the id comes
  // from this record.
  screen_->perform("initWithInfo:", Value::dictionary({{"userid", "5006"}}));
  push(screen_);
  EXPECT_EQ(field(sent(kMateBehavior).at(0), "memberid"), "5006");
  ASSERT_TRUE(replyOk(kMateBehavior, profile(0)));
}

}  // namespace
}  // namespace community::test
