#include "Chat/UIResponder+Router.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/View.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// A view that records the events it gets and may pass them on.
class RouterRecordingView : public ui::View, public Router::EventHandler {
 public:
  static std::shared_ptr<RouterRecordingView> create(bool passesOn) {
    std::shared_ptr<RouterRecordingView> view(new RouterRecordingView());
    view->passesOn_ = passesOn;
    return view;
  }
  void routerEventWithName(const std::string& name, const RouterUserInfo& userInfo) override {
    names.push_back(name);
    if (passesOn_) { Router::EventHandler::routerEventWithName(name, userInfo); }
  }
  std::vector<std::string> names;

 private:
  RouterRecordingView() : ui::View(ui::Rect()) {}
  bool passesOn_ = false;
};

class UIResponderRouterTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
};

TEST_F(UIResponderRouterTest, AnEventClimbsPlainViewsToTheFirstHandlerThatKeepsIt) {
  auto top = RouterRecordingView::create(/*passesOn=*/false);
  auto middle = RouterRecordingView::create(/*passesOn=*/true);
  auto plain = ui::View::create();
  auto leaf = ui::View::create();
  top->addSubview(middle);
  middle->addSubview(plain);
  plain->addSubview(leaf);

  RouterUserInfo info{{"url", std::string("http://a.cn")}};
  Router::routerEventWithName(*leaf, "tap", info);
  EXPECT_EQ(middle->names, std::vector<std::string>{"tap"});
  EXPECT_EQ(top->names, std::vector<std::string>{"tap"});

  // Given to a handler itself, the handler answers first.
  Router::routerEventWithName(*middle, "again", info);
  EXPECT_EQ(middle->names.back(), "again");
  // Past the handler that keeps it, nothing more hears it, and a chain without one ends quietly.
  Router::routerEventWithName(*top, "kept", info);
  EXPECT_EQ(middle->names.size(), 2u);
  auto lonely = ui::View::create();
  Router::routerEventWithName(*lonely, "lost", info);

  const auto* url = Router::userInfoValue<std::string>(info, "url");
  ASSERT_TRUE(url);
  EXPECT_EQ(*url, "http://a.cn");
  EXPECT_EQ(Router::userInfoValue<int>(info, "url"), nullptr);
  EXPECT_EQ(Router::userInfoValue<std::string>(info, "message"), nullptr);
}

}  // namespace
