/*
 * Checks the pair of handlers that replyTo makes for a screen, one for a reply and one for a
 * failure. A reply goes to a member function or a callable together with the screen. A failure
 * goes to the caller's own handler, is silenced by kQuietFailure, or becomes a toast over the
 * screen's view when neither is given. Handlers may outlive their screen and then do nothing. The
 * tests call them directly, with no request behind them, and read toasts back from the view's
 * overlays.
 */
#include "Widgets/ScreenReply.hpp"

#include "Platform/kit/ProgressOverlay.hpp"
#include "Widgets/AlertUtils.hpp"
#include "tests/Widgets/WidgetsFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace widgets::test {
namespace {

/// A screen whose reply handlers record what reached them.
class ReplyScreen : public TestScreen {
 public:
  // The constructor is private, which rules out std::make_shared; the pointer is built from new
  // inside the class.
  static std::shared_ptr<ReplyScreen> make() { return std::shared_ptr<ReplyScreen>(new ReplyScreen); }

  void apply(const base::Value& reply) { replies.push_back(reply["data"].description()); }
  void failed(const std::string& message) { failures.push_back(message); }

  std::vector<std::string> replies;
  std::vector<std::string> failures;

 private:
  ReplyScreen() = default;
};

/// A view that asks for a reply itself: its toasts go on itself.
class ReplyView : public ui::View {
 public:
  static std::shared_ptr<ReplyView> make() { return std::shared_ptr<ReplyView>(new ReplyView); }

 private:
  ReplyView() : ui::View(ui::Rect(0, 0, 320, 200)) {}
};

class ScreenReplyTest : public WidgetsTest {
 protected:
  std::shared_ptr<ReplyScreen> screen_ = ReplyScreen::make();

  std::string toastText(const std::shared_ptr<ui::View>& view) {
    auto overlays = ui::ProgressOverlay::allForView(*view);
    return overlays.size() == 1 ? overlays.front()->labelText() : std::string("<none>");
  }
};

const base::Value kReply = base::Value::dictionary({{"data", "payload"}});

TEST_F(ScreenReplyTest, ReplyReachesTheMemberAndFailureToastsInTheScreensView) {
  auto [onReply, onFailure] = replyTo(screen_.get(), &ReplyScreen::apply);
  onReply(nullptr, kReply);
  EXPECT_EQ(screen_->replies, std::vector<std::string>{"payload"});

  onFailure(nullptr, "网络不给力");
  EXPECT_EQ(toastText(screen_->view()), "网络不给力");
  EXPECT_TRUE(screen_->failures.empty());
}

TEST_F(ScreenReplyTest, CallableGetsTheScreenAndWhatItCaptured) {
  const std::string cursor = "20";
  std::string seen;
  // cursor is copied into the handler while seen is held by reference, so seen must outlive it.
  // The trailing 0 shows that the callable got the real screen and that nothing went through
  // apply.
  auto [onReply, onFailure] = replyTo(screen_.get(), [cursor, &seen](ReplyScreen& screen, const base::Value& reply) {
    seen = cursor + ":" + reply["data"].description() + ":" + std::to_string(screen.replies.size());
  });
  onReply(nullptr, kReply);
  EXPECT_EQ(seen, "20:payload:0");
}

TEST_F(ScreenReplyTest, FailureMemberRunsInsteadOfTheToast) {
  // A loading toast is put up first, so the test can tell whether the failure handler takes it
  // down by itself.
  AlertUtils::showLoadingWithMessage("加载中", screen_->view());
  auto [onReply, onFailure] = replyTo(screen_.get(), &ReplyScreen::apply, &ReplyScreen::failed);
  onFailure(nullptr, "出错了");
  EXPECT_EQ(screen_->failures, std::vector<std::string>{"出错了"});
  EXPECT_EQ(toastText(screen_->view()), "加载中");  // the failure member decides what shows
}

TEST_F(ScreenReplyTest, QuietFailureTakesTheLoadingToastAwayAndSaysNothing) {
  AlertUtils::showLoadingWithMessage("上传中", screen_->view());
  auto [onReply, onFailure] = replyTo(screen_.get(), &ReplyScreen::apply, kQuietFailure);
  onFailure(nullptr, "上传失败");
  EXPECT_EQ(toastText(screen_->view()), "<none>");
}

TEST_F(ScreenReplyTest, HandlersDoNothingOnceTheScreenIsGone) {
  // The view is held separately, so it outlives the screen and can still be searched for a stray
  // toast.
  std::shared_ptr<ui::View> view = screen_->view();
  int called = 0;
  auto [onReply, onFailure] = replyTo(
      screen_.get(), [&called](ReplyScreen&, const base::Value&) { ++called; },
      [&called](ReplyScreen&, const std::string&) { ++called; });
  auto [plainReply, plainFailure] = replyTo(screen_.get(), &ReplyScreen::apply);
  // Drops the fixture's hold on the screen. If a handler owned the screen, it would stay alive and
  // the calls below would still reach it.
  screen_.reset();

  onReply(nullptr, kReply);
  onFailure(nullptr, "晚了");
  plainReply(nullptr, kReply);
  plainFailure(nullptr, "晚了");
  EXPECT_EQ(called, 0);
  EXPECT_EQ(toastText(view), "<none>");  // no toast over a view whose screen has gone
}

TEST_F(ScreenReplyTest, AViewScreenToastsOnItself) {
  auto view = ReplyView::make();
  auto [onReply, onFailure] = replyTo(view.get(), [](ReplyView&, const base::Value&) {});
  onFailure(nullptr, "没有网络");
  EXPECT_EQ(toastText(view), "没有网络");
}

}  // namespace
}  // namespace widgets::test
