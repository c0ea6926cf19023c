/*
 * Drives the talk detail screen and its reply box against scripted server answers and checks what
 * the views then show. Each test looks up a request by name with sent(), answers it with replyOk
 * or replyFail, and reads labels, frames or toasts afterwards. Opening the detail sends two
 * independent requests, one for comments and one for the full talk, so a test answers the ones
 * whose toast or count would disturb its checks. A praise or a reply that succeeds asks for the
 * talk again, which is why many checks count requests. The second fixture puts the reply box
 * straight into the window, with a recording delegate in place of the detail screen.
 */
#include "Community/RVCarmateTalkDetailCtr.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/SessionStore.hpp"
#include "Community/CarMateTalkCommentListCell.hpp"
#include "Community/RVEditView.hpp"
#include "Platform/kit/PhotoViewer.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/NavigationBar.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "tests/Community/TalkRows.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using base::Value;
using talktest::comments;
using talktest::talk;

// Request names. The same string finds what was sent and picks the pending request to answer, so
// it has to match the screen's own name exactly.
constexpr const char* kDetailComments = "getComList";
constexpr const char* kDetailDetails = "getDetails";
constexpr const char* kDetailPraise = "putPraise";
constexpr const char* kDetailComment = "putComment";

/// The detail of talk 7 by 5001, opened from the list with its row.
class RVCarmateTalkDetailCtrTest : public appcore::test::ScreenWithImagesTest {
 protected:
  RVCarmateTalkDetailCtrTest() {
    // Kept in the fixture because the test of going back compares object identity with this very
    // row, not just its contents.
    row_ = talk("7", 5);
    detail_ = RVCarmateTalkDetailCtr::initWithInfo(row_);
    detail_->setBackBlock([this](const Value& record) {
      backs_.push_back(record);
      // Remembers which screen is on top at the moment of the call, the one way to tell later
      // whether the pop came before or after the block.
      topWhenBack_ = top();
    });
    push(ui::ViewController::create());  // the list's place
    push(detail_);
  }
  // Asks the detail's data source method directly instead of the table, so a row can be checked
  // without scrolling to it. Gives null if the row's cell is of another class.
  std::shared_ptr<CarMateTalkCommentListCell> commentCell(int row) {
    return std::dynamic_pointer_cast<CarMateTalkCommentListCell>(
        detail_->cellForRowAtIndexPath(*detail_->tableView(), ui::IndexPath::forRow(row, 0)));
  }
  // Looks among the window's direct subviews, because the box covers the whole window and is not
  // part of the detail's view. Null means no box is open, and tests use that to see that it has
  // closed.
  std::shared_ptr<RVEditView> replyBox() const {
    for (const auto& view : window_->subviews()) {
      if (auto box = std::dynamic_pointer_cast<RVEditView>(view)) { return box; }
    }
    return nullptr;
  }

  Value row_;
  std::shared_ptr<RVCarmateTalkDetailCtr> detail_;
  std::vector<Value> backs_;
  std::shared_ptr<ui::ViewController> topWhenBack_;
};

TEST_F(RVCarmateTalkDetailCtrTest, OpensOnTheListRowAndNumbersTheFloors) {
  EXPECT_EQ(detail_->title(), "车友话题");
  EXPECT_EQ(detail_->nameLb()->text(), "追风少年");
  EXPECT_EQ(detail_->mutilImgView()->subviews().size(), 5u);
  ASSERT_EQ(sent(kDetailComments).size(), 1u);
  EXPECT_EQ(field(sent(kDetailComments)[0], "topicid"), "7");
  EXPECT_EQ(field(sent(kDetailComments)[0], "startid"), "0");
  EXPECT_EQ(field(sent(kDetailComments)[0], "offset"), "10");
  EXPECT_EQ(overlayText(detail_->view()), "请稍侯");

  Value page = comments(10);
  // 5001 is also the talk's own user, so this one comment, row 1, must carry the poster's mark
  // while its neighbours don't.
  page.mutableItems()[1].set("userid", "5001");  // the poster answers
  ASSERT_TRUE(replyOk(kDetailComments, page));
  picture("talk-detail.png");
  {  // the back arrow where the bar's own back button draws it, not against the edge
    auto items = driver().visibleViewController()->navigationItem()->leftBarButtonItems();
    ASSERT_FALSE(items.empty());
    auto back = std::dynamic_pointer_cast<ui::Button>(items.back()->customView());
    ASSERT_TRUE(back);
    // The image view gets its frame during layout, so layout is forced before the arrow is
    // measured. Converting to a null view gives window coordinates, comparable with the bar's
    // margin.
    back->layoutIfNeeded();
    const ui::Rect arrow = back->imageView()->convertRectToView(back->imageView()->bounds(), nullptr);
    EXPECT_DOUBLE_EQ(arrow.x(), ui::NavigationBar::kEdgeMargin);
  }
  struct Floor {
    int row;
    const char* text;
    // Row 0 has a word of its own; after that the floor is the row plus one: row 1 reads 2楼 and
    // row 9 reads 10楼.
    bool poster;
  } floors[] = {{0, "沙发", false}, {1, "2楼", true}, {9, "10楼", false}};
  for (const auto& f : floors) {
    SCOPED_TRACE(f.row);
    auto cell = commentCell(f.row);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->cengLabel()->text(), f.text);
    EXPECT_EQ(cell->louzhuLabel()->isHidden(), !f.poster);
    // The row's height follows its content: the bottom of the time line plus 5 points.
    EXPECT_EQ(cell->frame().height(), cell->timeAndPlace()->frame().maxY() + 5);
  }

  detail_->PullToLoadMoreViewShouldRefresh(*detail_->pullToLoadMore());
  // Ten comments are loaded, so the next page starts from 10. Floors run on across pages: row 10,
  // the first of the new page, is 11楼.
  EXPECT_EQ(field(sent(kDetailComments).back(), "startid"), "10");
  ASSERT_TRUE(replyOk(kDetailComments, comments(2)));
  EXPECT_EQ(commentCell(10)->cengLabel()->text(), "11楼");
  detail_->PullToLoadMoreViewShouldRefresh(*detail_->pullToLoadMore());
  ASSERT_TRUE(replyOk(kDetailComments, Value("")));
  // The last answer brings no rows, so the list stays at 10 + 2 = 12 and a toast says there is
  // nothing more.
  EXPECT_EQ(detail_->dataArr().size(), 12u);
  EXPECT_EQ(overlayText(detail_->view()), "没有数据");
}

TEST_F(RVCarmateTalkDetailCtrTest, TheTimeLineHasItsPlaceFromTheStart) {
  // A list row has no place: the detail asks for the talk as it opens, quietly.
  const std::string time = detail_->timeLabel()->text();
  EXPECT_EQ(time.find("上海"), std::string::npos);
  ASSERT_EQ(sent(kDetailDetails).size(), 1u);
  EXPECT_EQ(field(sent(kDetailDetails)[0], "topicid"), "7");
  EXPECT_EQ(overlayText(detail_->view()), "请稍侯");
  Value full = talk("7", 5);
  full.set("province", "");
  full.set("cityname", "上海");
  full.set("praise", Value::array({"http://img.test/praiser.png"}));
  ASSERT_TRUE(replyOk(kDetailDetails, full));
  EXPECT_EQ(detail_->timeLabel()->text(), time + "上海");
  EXPECT_EQ(detail_->praiseView()->subviews().size(), 2u);  // the praiser and the count
  EXPECT_EQ(overlayText(detail_->view()), "请稍侯");        // the comments still load
  EXPECT_EQ(detail_->dict()["cityname"], Value("上海"));

  // A failure leaves the row's header and says nothing over the comments' toast.
  auto another = RVCarmateTalkDetailCtr::initWithInfo(talk("8"));
  push(another);
  // The first screen's detail request has been answered already, so this failure reaches the new
  // screen. Its comments are still loading, and their toast must survive.
  ASSERT_TRUE(replyFail(kDetailDetails, "话题不存在"));
  EXPECT_EQ(another->dict()["carmatetopicid"], Value("8"));
  EXPECT_EQ(overlayText(another->view()), "请稍侯");
}

TEST_F(RVCarmateTalkDetailCtrTest, EachSuccessfulPraiseFlipsTheButtonAndRefreshesTheHeader) {
  // Both opening requests are answered first, so the toast and the request counts below belong to
  // the praise alone.
  ASSERT_TRUE(replyOk(kDetailComments, Value::array()));
  ASSERT_TRUE(replyOk(kDetailDetails, row_));  // the opening detail
  EXPECT_FALSE(detail_->praiseBt()->isSelected());
  ASSERT_TRUE(ui().tap(detail_->praiseBt()));
  // This wait text ends in 候, while the one for loading comments ends in 侯. The checks compare
  // exactly, so the two are not interchangeable.
  EXPECT_EQ(overlayText(detail_->view()), "请稍候");
  ASSERT_EQ(field(sent(kDetailPraise)[0], "topicid"), "7");
  ASSERT_TRUE(replyOk(kDetailPraise));
  EXPECT_TRUE(detail_->praiseBt()->isSelected());
  // The second request is the header's refresh; the first was the opening one.
  ASSERT_EQ(sent(kDetailDetails).size(), 2u);

  Value refreshed = talk("7", 5);
  refreshed.set("topiczan", "7");
  refreshed.set("province", "");
  refreshed.set("cityname", "北京");
  Value praisers = Value::array();
  for (int i = 0; i < 7; ++i) { praisers.append("http://img.test/praiser" + std::to_string(i) + ".png"); }
  refreshed.set("praise", praisers);
  refreshed.set("isPraise", "1");
  ASSERT_TRUE(replyOk(kDetailDetails, refreshed));
  EXPECT_EQ(detail_->dict()["topiczan"], Value("7"));
  // Before a refresh the screen holds the list's own row object; a refresh replaces it with a
  // separate record, so later changes to either don't show in the other.
  EXPECT_FALSE(detail_->dict().isSameObject(refreshed));  // a copy of its own
  std::vector<double> xs;
  for (const auto& avatar : detail_->praiseView()->subviews()) {
    if (avatar != detail_->praiselabel()) { xs.push_back(avatar->frame().x()); }
  }
  // Seven praisers but room for five avatars, placed at 5 + 33 × i: 5, 38, 71, 104, 137. The label
  // still gives the full count of seven. It is itself a subview here, hence the exclusion above.
  EXPECT_EQ(xs, (std::vector<double>{5, 38, 71, 104, 137}));
  EXPECT_EQ(detail_->praiselabel()->text(), "7人赞过");
  picture("talk-detail-praised.png");
  const double p = AppUtils::sizeWithFont(ui::Font::system(14), "7人赞过").width;
  // Right aligned: x is the view's width minus the measured text, so a longer count grows to the
  // left.
  EXPECT_EQ(detail_->praiselabel()->frame(), (ui::Rect(detail_->praiseView()->frame().width() - p, 8, p, 28)));

  ASSERT_TRUE(ui().tap(detail_->praiseBt()));
  ASSERT_TRUE(replyOk(kDetailPraise));
  EXPECT_FALSE(detail_->praiseBt()->isSelected());
  EXPECT_EQ(sent(kDetailDetails).size(), 3u);

  ASSERT_TRUE(replyOk(kDetailDetails, refreshed));
  ASSERT_TRUE(ui().tap(detail_->praiseBt()));
  ASSERT_TRUE(replyFail(kDetailPraise, "您已经赞过了"));
  // The refreshed record carries isPraise 1, yet the button is still off. Its state here comes
  // from successful praises, one flip each, and neither the header's refresh nor a refused praise
  // changes it.
  EXPECT_FALSE(detail_->praiseBt()->isSelected());
  EXPECT_EQ(overlayText(detail_->view()), "您已经赞过了");
  EXPECT_EQ(sent(kDetailDetails).size(), 3u);
}

TEST_F(RVCarmateTalkDetailCtrTest, AReplyReloadsTheCommentsAndTheHeaderATenthOfASecondLater) {
  SessionStore::current().setRecord("9001", "", "token", "1", "13800000001", "测试车主");
  ASSERT_TRUE(replyOk(kDetailComments, comments(3)));
  ASSERT_TRUE(replyOk(kDetailDetails, row_));  // the opening detail
  ASSERT_TRUE(ui().tap(detail_->replayBt()));
  auto box = replyBox();
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->contentViewText()->isFirstResponder());
  picture("talk-reply-box.png");
  ASSERT_TRUE(ui().tap(box->sendBt()));
  // The toast lies over the box, not over the detail's view, so it is read from there.
  EXPECT_EQ(overlayText(box), "发布内容不能为空");
  picture("talk-reply-box-empty.png");
  EXPECT_TRUE(sent(kDetailComment).empty());
  env_.fastForwardBy(1.5);  // the toast goes

  // Typing names no field and goes to whatever has the focus, which is why the focus was checked
  // when the box opened.
  ASSERT_TRUE(ui().type("下次带上我"));
  ASSERT_TRUE(ui().tap(box->sendBt()));
  // The box closes on sending, before the server has answered, so the wait toast can show on the
  // detail.
  EXPECT_FALSE(replyBox());
  ASSERT_EQ(sent(kDetailComment).size(), 1u);
  EXPECT_EQ(field(sent(kDetailComment)[0], "content"), "下次带上我");
  EXPECT_EQ(field(sent(kDetailComment)[0], "topicid"), "7");
  EXPECT_EQ(overlayText(detail_->view()), "请稍候");

  ASSERT_TRUE(replyOk(kDetailComment));
  // The comments reload at once from the first page, while the header waits. At 0.05 s its count
  // is still 1; at 0.05 + 0.05 = 0.1 s the second request is out.
  ASSERT_EQ(sent(kDetailComments).size(), 2u);
  EXPECT_EQ(field(sent(kDetailComments)[1], "startid"), "0");
  env_.fastForwardBy(0.05);
  EXPECT_EQ(sent(kDetailDetails).size(), 1u);
  env_.fastForwardBy(0.05);
  ASSERT_EQ(sent(kDetailDetails).size(), 2u);
  Value refreshed = talk("7", 5);
  refreshed.set("topiccomnum", "4");
  ASSERT_TRUE(replyOk(kDetailDetails, refreshed));
  EXPECT_EQ(detail_->commentBt()->currentTitle(), "4");

  // A refused comment says why; the text is gone with the box.
  ASSERT_TRUE(replyOk(kDetailComments, comments(4)));
  ASSERT_TRUE(ui().tap(detail_->replayBt()));
  // Two spaces are not empty for the box: they pass its check and go out untrimmed, and the
  // refusal comes from the server.
  ASSERT_TRUE(ui().type("  "));
  ASSERT_TRUE(ui().tap(replyBox()->sendBt()));
  EXPECT_EQ(field(sent(kDetailComment)[1], "content"), "  ");
  ASSERT_TRUE(replyFail(kDetailComment, "评论内容不能为空"));
  EXPECT_EQ(overlayText(detail_->view()), "评论内容不能为空");
  EXPECT_EQ(sent(kDetailComments).size(), 2u);  // nothing reloads
}

TEST_F(RVCarmateTalkDetailCtrTest, GoingBackHandsTheLatestRecordOnceAfterThePop) {
  ASSERT_TRUE(replyOk(kDetailComments, Value::array()));
  detail_->back();
  env_.runUntilIdle();
  ASSERT_EQ(backs_.size(), 1u);
  // The detail was no longer on top when the block ran, so the receiver can safely work with the
  // list's screen as the current one.
  EXPECT_NE(topWhenBack_, detail_);
  EXPECT_TRUE(backs_[0].isSameObject(row_));  // no refresh: the list's own row
}

TEST_F(RVCarmateTalkDetailCtrTest, TappingAPhotoOpensTheViewerOnAllOfThemAtThatIndex) {
  ASSERT_TRUE(replyOk(kDetailComments, Value::array()));
  auto third = detail_->mutilImgView()->subviews().at(2);
  // Index 2 sits at x 150, two steps of 75: a 70-point photo and 5 points of gap.
  EXPECT_EQ(third->frame(), (ui::Rect(150, 0, 70, 70)));
  ASSERT_TRUE(ui().tap(third));
  std::shared_ptr<ui::PhotoViewer> viewer;
  for (const auto& view : window_->subviews()) {
    // No early exit: if several viewers were in the window, the last one, which is the topmost,
    // would be taken.
    if (auto v = std::dynamic_pointer_cast<ui::PhotoViewer>(view)) { viewer = v; }
  }
  ASSERT_TRUE(viewer);
  ASSERT_EQ(viewer->photos().size(), 5u);
  EXPECT_EQ(viewer->photos()[4].url, "http://img.test/p4.jpg");
  EXPECT_EQ(viewer->currentPhotoIndex(), 2);
  EXPECT_FALSE(viewer->isDeleteEnabled());
}

TEST_F(RVCarmateTalkDetailCtrTest, TheHeaderScrollsAwayBeforeTheComments) {
  ASSERT_TRUE(replyOk(kDetailComments, comments(10)));
  // The table's top edge inside the outer view equals the height of what lies above it, and so is
  // the furthest the outer view may scroll.
  const double top = detail_->tableView()->frame().y();
  auto outer = detail_->mainScroll();
  // Offsets are clamped to 0..top: top + 50 comes back as top, and -20 as 0.
  outer->setContentOffset(ui::Point{0, top + 50});
  EXPECT_EQ(outer->contentOffset().y, top);
  outer->setContentOffset(ui::Point{0, -20});
  EXPECT_EQ(outer->contentOffset().y, 0);
  // Scrolling the table while the header shows is passed on: the outer view takes the 30 points
  // and the table goes back to 0. Once the outer view stands at top, the table keeps its own
  // offset.
  detail_->tableView()->setContentOffset(ui::Point{0, 30});  // the header still shows
  EXPECT_EQ(outer->contentOffset().y, 30);
  EXPECT_EQ(detail_->tableView()->contentOffset().y, 0);
  outer->setContentOffset(ui::Point{0, top});
  detail_->tableView()->setContentOffset(ui::Point{0, 40});  // header away: the comments move
  EXPECT_EQ(detail_->tableView()->contentOffset().y, 40);
  EXPECT_EQ(outer->contentOffset().y, top);

  // A touch on a comment row leaves the outer view still; one on the header moves it.
  outer->setContentOffset(ui::Point{0, 0});
  detail_->tableView()->setContentOffset(ui::Point{0, 0});
  // Hit testing has a side effect here: it switches the outer view's scrolling on or off by where
  // the touch lands. Both offsets were reset first so that y = 30 falls on the header and top + 30
  // on the first comment.
  auto hit = outer->hitTest(ui::Point{100, top + 30}, nullptr);
  ASSERT_TRUE(hit);
  EXPECT_TRUE(hit->isKindOfClass("TableViewCellContentView"));
  EXPECT_FALSE(outer->isScrollEnabled());
  outer->hitTest(ui::Point{100, 30}, nullptr);
  EXPECT_TRUE(outer->isScrollEnabled());
}

/// The reply box over a 320 × 568 window.
class RVEditViewTest : public appcore::test::ScreenTest {
 protected:
  class Receiver : public RVEditViewDelegate {
   public:
    void sendClickContent(const std::string& content) override { texts.push_back(content); }
    std::vector<std::string> texts;
  };
  // Makes a new box each time, so a test can open a second one after the first is dismissed. The
  // delegate is whatever receiver_ holds at that moment.
  void open() {
    box_ = RVEditView::create();
    box_->setDelegate(receiver_);
    window_->addSubview(box_);
    box_->focus();
  }
  std::shared_ptr<Receiver> receiver_ = std::make_shared<Receiver>();
  std::shared_ptr<RVEditView> box_;
};

TEST_F(RVEditViewTest, ThePanelStaysFortyPointsAboveTheKeyboard) {
  open();
  EXPECT_TRUE(box_->contentViewText()->isFirstResponder());
  // The panel ends at 112 + 200 = 312. Forty points more gives 352, the keyboard's top edge,
  // leaving 216 of the 568 points for the keyboard.
  EXPECT_EQ(box_->whiteV()->frame(), (ui::Rect(0, 112, 320, 200)));
  EXPECT_EQ(box_->frame(), (ui::Rect(0, 0, 320, 568)));
}

TEST_F(RVEditViewTest, OnlyTheDimmedPartAndCloseDismissWithoutAWord) {
  open();
  // The panel spans y 112 to 312, so 305 is just inside its lower edge, and 40 below is well above
  // it.
  ASSERT_TRUE(ui().tapAt(ui::Point{60, 305}));  // on the panel, below the text
  EXPECT_TRUE(box_->superview());
  ASSERT_TRUE(ui().tapAt(ui::Point{160, 40}));  // the dimmed part
  EXPECT_FALSE(box_->superview());
  EXPECT_FALSE(box_->contentViewText()->isFirstResponder());
  open();
  ASSERT_TRUE(ui().tap(box_->closeBt()));
  EXPECT_FALSE(box_->superview());
  EXPECT_TRUE(receiver_->texts.empty());
}

TEST_F(RVEditViewTest, HandsOverTheTextAsTypedOrRefusesAnEmptyOne) {
  open();
  ASSERT_TRUE(ui().tap(box_->sendBt()));
  EXPECT_EQ(overlayText(box_), "发布内容不能为空");
  EXPECT_TRUE(box_->superview());
  EXPECT_TRUE(box_->contentViewText()->isFirstResponder());
  env_.fastForwardBy(1.5);  // the toast goes
  ASSERT_TRUE(ui().type(" 好 "));
  ASSERT_TRUE(ui().tap(box_->sendBt()));
  // The surrounding spaces arrive unchanged; the box does not trim.
  EXPECT_EQ(receiver_->texts, (std::vector<std::string>{" 好 "}));
  EXPECT_FALSE(box_->superview());

  open();
  // The box does not keep its delegate alive, so dropping the test's pointer ends it. With nobody
  // to take the text, sending leaves the box open.
  receiver_.reset();  // the delegate is gone: nothing happens
  ASSERT_TRUE(ui().type("x"));
  ASSERT_TRUE(ui().tap(box_->sendBt()));
  EXPECT_TRUE(box_->superview());
}

TEST_F(RVEditViewTest, TheCityBadgeFitsTheCityName) {
  open();
  // The right edge stays 15 points from the window's: 270 + 35 = 305. A city name of width c
  // widens the badge to c + 35 and moves x left by c, so with c = 24 it runs from 246 to 305.
  EXPECT_EQ(box_->cityBt()->frame(), (ui::Rect(320 - 50, 166, 35, 22)));  // no user: no city
  // The first box was opened without a user; a second one is opened to show the badge with the
  // session's city.
  box_->removeFromSuperview();
  SessionStore::current().setRecord("9001", "", "token", "1", "13800000001", "测试车主");
  SessionStore::current().setCity("上海", "2");
  open();
  const double c = AppUtils::sizeWithFont(ui::Font::system(12), "上海").width;
  EXPECT_EQ(box_->cityBt()->frame(), (ui::Rect(320 - 35 - c - 15, 166, c + 35, 22)));
  EXPECT_EQ(box_->cityBt()->currentTitle(), "上海");
  EXPECT_FALSE(box_->cityBt()->isUserInteractionEnabled());
}

}  // namespace
