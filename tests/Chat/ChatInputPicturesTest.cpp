/*
 * Drives the chat input bar, its panels and the location screen through their states and saves a
 * picture of each one. The fixture hosts a real tool bar on a plain screen, with a small delegate
 * that shows the recording overlay. Each picture depends on the taps before it, so the steps
 * inside a test cannot be reordered freely.
 */
#include "Chat/DXChatBarMoreView.hpp"
#include "Chat/DXMessageToolBar.hpp"
#include "Chat/DXRecordView.hpp"
#include "Chat/LocationViewController.hpp"
#include "Platform/geo/LocationProvider.hpp"
#include "Platform/geo/PlaceDirectory.hpp"
#include "Platform/kit/ChatInputTextView.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/TouchDispatcher.hpp"
#include "Platform/ui/ViewController.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class PictureOwner : public DXMessageToolBarDelegate {
 public:
  void didChangeFrameToHeight(double) override {}
  // The bar hands its overlay to the delegate, which has to put it in a view; without this the
  // recording pictures would lack it.
  void didStartRecordingVoiceAction(const std::shared_ptr<ui::View>& recordView) override {
    host->addSubview(recordView);
  }
  std::shared_ptr<ui::View> host;
};

/// The chat input bar in each of its states and the location screen, drawn to
/// screenshots/chat_input_*.png for a person to look at.
class ChatInputPicturesTest : public appcore::test::ScreenTest {
 protected:
  ChatInputPicturesTest() { appDelegate_->customAppearance(); }

  void pushBar() {
    auto screen = ui::ViewController::create();
    screen->setTitle("老客户");
    push(screen);
    host_ = screen->view();
    host_->setBackgroundColor(ui::Color::fromRGB(238, 236, 234));
    // The bar is 46 points high and sits on the bottom edge of the host view.
    bar_ = DXMessageToolBar::create(ui::Rect(0, host_->bounds().height() - 46, 320, 46));
    // The host is set before the bar can call the delegate, because didStartRecordingVoiceAction()
    // uses it unchecked.
    owner_->host = host_;
    bar_->setDelegate(owner_);
    host_->addSubview(bar_);
  }

  std::shared_ptr<ui::View> host_;
  std::shared_ptr<DXMessageToolBar> bar_;
  std::shared_ptr<PictureOwner> owner_ = std::make_shared<PictureOwner>();
};

TEST_F(ChatInputPicturesTest, ToolBarStates) {
  pushBar();
  picture("chat_input_idle.png");
  ASSERT_TRUE(ui().tap(bar_->inputTextView()));
  ASSERT_TRUE(ui().type("请问这款车现在有现车吗？保养套餐怎么算，能不能周末到店看车"));
  picture("chat_input_typing.png");
  ASSERT_TRUE(ui().tap(bar_->faceButton()));
  picture("chat_input_face.png");
  ASSERT_TRUE(ui().tap(bar_->moreButton()));
  picture("chat_input_more.png");
  ASSERT_TRUE(ui().tap(bar_->styleChangeButton()));
  picture("chat_input_record.png");

  ui::TouchDispatcher finger(window_);
  const auto& record = bar_->recordButton();
  // Converted to window coordinates, which is what a dispatcher made for the window takes.
  const ui::Point centre = record->convertPointToView(record->bounds().center(), nullptr);
  ASSERT_TRUE(finger.touchDown(centre));
  auto overlay = std::dynamic_pointer_cast<DXRecordView>(bar_->recordView());
  overlay->recordAnimationView()->setImage(ui::Image::named("VoiceSearchFeedback012"));
  picture("chat_input_recording.png");
  // 200 points above the centre is well outside the button, with the finger still down.
  finger.touchMove({centre.x, centre.y - 200});
  picture("chat_input_recording_outside.png");
  finger.touchUp({centre.x, centre.y - 200});
}

TEST_F(ChatInputPicturesTest, LocationScreens) {
  auto provider = geo::LocationProvider::system();
  provider->setRequestAnswer(geo::AuthorizationStatus::AuthorizedWhenInUse);
  auto screen = LocationViewController::create();
  push(screen);
  picture("chat_input_location_locating.png");
  // The place answer is queued before the location is delivered, so the lookup that follows finds
  // it.
  geo::PlaceDirectory::system()->queueAnswer({geo::Placemark{"人民广场", "上海市", "上海市", "中国", {31.23, 121.47}}});
  provider->deliverLocations({geo::Location{{31.23, 121.47}}});
  env_.fastForwardBy(1);
  picture("chat_input_location_located.png");

  push(LocationViewController::createWithLocation({31.2, 121.5}));
  env_.fastForwardBy(1);
  picture("chat_input_location_show.png");
}

TEST_F(ChatInputPicturesTest, MorePanelWithCalls) {
  auto screen = ui::ViewController::create();
  push(screen);
  auto panel = DXChatBarMoreView::create(ui::Rect(0, 300, 320, 0), 0);
  panel->setBackgroundColor(ui::Color::fromRGB(238, 236, 234));
  screen->view()->addSubview(panel);
  picture("chat_input_more_calls.png");
}

}  // namespace
