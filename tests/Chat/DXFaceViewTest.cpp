/*
 * Checks the emoji panel: the grid of its page, the test for whether a string is one of its faces,
 * and the path of a tap. A tap starts at a button on the FacialView page, goes to the page's
 * delegate, which is the DXFaceView, and from there to the panel's own delegate, here a recorder.
 * The tests share a fixture that puts a new panel in the window and attaches the recorder, because
 * taps need a view on screen.
 */
#include "Chat/DXFaceView.hpp"

#include "Chat/FacialView.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/ui/Button.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Picks and deletes arrive through the same callback and differ by the flag, so the prefix keeps
// them apart in calls. A delete carries no face and is noted as a bare "delete:".
class FaceRecorder : public DXFaceDelegate {
 public:
  void selectedFacialView(const std::string& str, bool isDelete) override {
    calls.push_back((isDelete ? "delete:" : "pick:") + str);
  }
  void sendFace() override { calls.push_back("send"); }
  std::vector<std::string> calls;
};

/// The panel as the tool bar makes it on a 320-point screen, in the window.
class DXFaceViewTest : public appcore::test::ScreenTest {
 protected:
  // The recorder can be attached here because member initializers run before the constructor body.
  DXFaceViewTest() {
    panel_ = DXFaceView::create(ui::Rect(0, 300, 320, 200));
    window_->addSubview(panel_);
    panel_->setDelegate(recorder_);
  }
  // Face 0 is subview 2 and face 34 is subview 36, the last one. An index past that makes at()
  // throw.
  std::shared_ptr<ui::Button> faceButton(int index) const {
    // After the delete and send buttons (viewWithTag(0) would answer the page itself).
    return std::dynamic_pointer_cast<ui::Button>(panel_->facialView()->subviews().at(static_cast<size_t>(index) + 2));
  }

  std::shared_ptr<DXFaceView> panel_;
  std::shared_ptr<FaceRecorder> recorder_ = std::make_shared<FaceRecorder>();
};

TEST_F(DXFaceViewTest, FourFullRowsAndAFifthWithThreeFacesSendAndDelete) {
  const auto& page = panel_->facialView();
  EXPECT_EQ(page->frame(), ui::Rect(5, 5, 310, 190));
  EXPECT_EQ(page->delegate().get(), panel_.get());
  ASSERT_EQ(page->faces().size(), 35u);
  // The page is the panel inset by 5 on each side, 310 by 190, cut into 8 columns of 38.75 and 5
  // rows of 38.
  const double c = 310.0 / 8;
  const double r = 38;
  // The two action buttons first, then the faces in index order.
  ASSERT_EQ(page->subviews().size(), 37u);
  EXPECT_EQ(page->subviews()[0], page->deleteButton());
  EXPECT_EQ(page->subviews()[1], page->sendButton());
  EXPECT_EQ(page->deleteButton()->frame(), ui::Rect(7 * c, 4 * r, c, r));  // the bottom-right cell
  EXPECT_EQ(page->deleteButton()->tag(), FacialView::kDeleteTag);
  // Send starts 10 points left of its column and is 10 wider, so it ends at 222.5 + 48.75 =
  // 271.25, exactly where delete begins.
  EXPECT_EQ(page->sendButton()->frame(), ui::Rect(6 * c - 10, 4 * r + 5, c + 10, r - 10));
  EXPECT_EQ(page->sendButton()->currentTitle(), base::Bundle::localizedString("send"));
  EXPECT_EQ(page->sendButton()->backgroundColor(), ui::Color::fromRGB(10, 82, 104));
  for (int i = 0; i < 35; ++i) {
    SCOPED_TRACE(i);
    auto button = faceButton(i);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame(), ui::Rect((i % 8) * c, (i / 8) * r, c, r));
    EXPECT_EQ(button->currentTitle(), page->faces()[static_cast<size_t>(i)]);
  }
  EXPECT_EQ(faceButton(0)->currentTitle(), "😊");
  EXPECT_EQ(faceButton(34)->currentTitle(), "👍");
  // Index 34 gives column 34 % 8 = 2 and row 34 / 8 = 4, which leaves the end of the last row to
  // send and delete.
  EXPECT_EQ(faceButton(34)->frame().origin, (ui::Point{2 * c, 4 * r}));
}

// Membership in the panel's list decides, not being an emoji: 😀 is a real one but is not on the
// panel.
TEST_F(DXFaceViewTest, StringIsFaceOnlyForThePanelsFaces) {
  EXPECT_TRUE(panel_->stringIsFace("😊"));
  EXPECT_TRUE(panel_->stringIsFace("👍"));
  EXPECT_FALSE(panel_->stringIsFace("😀"));
  EXPECT_FALSE(panel_->stringIsFace("ab"));
  EXPECT_FALSE(panel_->stringIsFace(""));
}

TEST_F(DXFaceViewTest, TapsTravelUpToTheToolBarsDelegate) {
  ASSERT_TRUE(ui().tap(faceButton(1)));
  ASSERT_TRUE(ui().tap(panel_->facialView()->deleteButton()));
  ASSERT_TRUE(ui().tap(panel_->facialView()->sendButton()));
  ASSERT_TRUE(ui().tap(faceButton(34)));
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"pick:😃", "delete:", "send", "pick:👍"}));
}

// Both links of the path are cut in turn: first the panel has nobody to tell, then the page has no
// panel to tell.
TEST_F(DXFaceViewTest, TapsWithoutADelegateDoNothing) {
  panel_->setDelegate({});
  ASSERT_TRUE(ui().tap(faceButton(0)));
  ASSERT_TRUE(ui().tap(panel_->facialView()->deleteButton()));
  panel_->facialView()->setDelegate({});
  ASSERT_TRUE(ui().tap(panel_->facialView()->sendButton()));
  EXPECT_TRUE(recorder_->calls.empty());
}

}  // namespace
