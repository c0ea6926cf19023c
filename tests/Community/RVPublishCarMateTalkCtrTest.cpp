/*
 * Tests the screen that publishes a talk, from the form to its closing. A press on "发布" checks the
 * text, then the brand; photos, if there are some, are uploaded first, and the ids from that reply
 * go into the "putInfo" request. After a good reply the screen waits a second, runs the block it
 * was made with and pops itself. The tests answer the two requests separately to stop between the
 * steps, and published_ counts the runs of the block.
 */
#include "Community/RVPublishCarMateTalkCtr.hpp"

#include "AppCore/APPManager.hpp"
#include "AppCore/AppUtils.hpp"
#include "AppCore/Openers.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/kit/PhotoViewer.hpp"
#include "Platform/kit/PopupAlert.hpp"
#include "Platform/kit/ZoomingPhotoPage.hpp"
#include "Platform/sdk/SharingService.hpp"
#include "Platform/ui/ImagePicker.hpp"
#include "Platform/ui/Screen.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using base::Value;

constexpr const char* kPublishOp = "putInfo";
constexpr const char* kPublishUpload = "uploadimage";

/// The publish screen pushed over the message tab's screen, with a brand chooser that
/// the test answers.
class RVPublishCarMateTalkCtrTest : public appcore::test::ScreenTest {
 protected:
  RVPublishCarMateTalkCtrTest() {
    // Keeps the arguments and the block, and returns a blank controller for the screen to show as
    // its chooser.
    openers().brandPicker = [this](unsigned long need, const Value& brandId, bool notAll, Openers::BrandPicked block) {
      chooserNeed_ = need;
      chooserBrand_ = brandId;
      notAllBrand_ = notAll;
      picked_ = std::move(block);
      return ui::ViewController::create();
    };
    // A controller below the publish screen is needed so that closing has somewhere to go back to;
    // the tests recognise a closed screen by top() being opener_.
    push(ui::ViewController::create());  // the opener
    opener_ = top();
    push(screen_);
  }
  // Plays the whole round trip: the tap stores the block in picked_, the block is called with the
  // answer, and the test pops the blank chooser itself, because nothing else would close it.
  void chooseBrand(unsigned long need, const char* id, const char* name) {
    ASSERT_TRUE(ui().tap(screen_->selectBt()));
    ASSERT_TRUE(picked_);
    picked_(need, Value::dictionary({{"brandid", id}, {"brandname", name}}));
    nav_->popViewControllerAnimated(false);
    env_.runUntilIdle();
  }
  // Typing goes to whatever has the focus, so the box takes it first. It gives it up again at the
  // end, leaving the form as after a finished edit.
  void write(const std::string& text) {
    ASSERT_TRUE(screen_->content()->becomeFirstResponder());
    ASSERT_TRUE(ui().type(text));
    screen_->content()->resignFirstResponder();
  }
  // The picker shown over the navigation controller, or null.
  std::shared_ptr<ui::ImagePicker> picker() const {
    // The cast yields null both when nothing is presented and when something else is, so one check
    // covers both.
    return std::dynamic_pointer_cast<ui::ImagePicker>(nav_->presentedViewController());
  }
  // Adds a photo from the album through the bottom button.
  void addPhoto() {
    // Takes library photo 0 at each call, so several calls add the same picture again; the screen
    // counts them as separate photos.
    screen_->clickPicture();
    auto shown = picker();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(shown->pickLibraryPhoto(0));
    env_.runUntilIdle();
  }

  int published_ = 0;
  // The block captures the fixture and raises published_, which is declared above and so is
  // already set to 0.
  std::shared_ptr<RVPublishCarMateTalkCtr> screen_ = RVPublishCarMateTalkCtr::initWithBlock([this] { ++published_; });
  std::shared_ptr<ui::ViewController> opener_;
  Openers::BrandPicked picked_;
  // Starts at a number no test expects, so reading 3 later proves that the chooser was really
  // opened.
  unsigned long chooserNeed_ = 99;
  Value chooserBrand_;
  bool notAllBrand_ = false;
};

TEST_F(RVPublishCarMateTalkCtrTest, RefusesAnEmptyTextBeforeAMissingBrand) {
  EXPECT_EQ(screen_->title(), "车友话题");
  EXPECT_EQ(screen_->selectBt()->currentTitle(), "请选择车友品牌");
  picture("talk-publish.png");
  ASSERT_TRUE(driver().tapBarButton("发布"));
  EXPECT_EQ(overlayText(screen_->view()), "请输入内容");
  // Two spaces count as text. The complaint therefore moves on to the brand, which shows the order
  // of the two checks.
  write("  ");
  ASSERT_TRUE(driver().tapBarButton("发布"));
  EXPECT_EQ(overlayText(screen_->view()), "请选择品牌");
  EXPECT_TRUE(sent(kPublishOp).empty());
  EXPECT_EQ(published_, 0);
}

// "请输入内容" hides while the box is edited and comes back whenever it is left empty,
// whichever way it is left (each forces the keyboard away); text keeps it hidden.
TEST_F(RVPublishCarMateTalkCtrTest, ThePlaceholderComesBackWhenTheBoxIsLeftEmpty) {
  // Each way of leaving the box is a name for the failure trace and an action. An ASSERT inside an
  // action ends only that action, not the test.
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"a tap beside the box",
       [&] {
         ASSERT_TRUE(ui().tapAt(ui::Point{160, 400}));
       }},
      {"发布", [&] { ASSERT_TRUE(driver().tapBarButton("发布")); }},
      {"the photo button", [&] { screen_->clickPhoto(); }},
  };
  for (const auto& [way, leave] : ways) {
    SCOPED_TRACE(way);
    ASSERT_TRUE(ui().tap(screen_->content()));
    EXPECT_TRUE(screen_->contentPromt()->isHidden());
    leave();
    // Also gives the toast raised by "发布" on an empty form time to go before the next round taps.
    env_.fastForwardBy(2);
    EXPECT_FALSE(screen_->content()->isFirstResponder());
    EXPECT_FALSE(screen_->contentPromt()->isHidden());
    // The photo button leaves its sheet open; it has to be closed or it would lie over the box.
    while (driver().topSheet()) { ASSERT_TRUE(driver().pressAlertButton("取消")); }
  }
  ASSERT_TRUE(ui().tap(screen_->content()));
  ASSERT_TRUE(ui().type("周末去自驾"));
  ASSERT_TRUE(ui().tapAt(ui::Point{160, 400}));
  env_.fastForwardBy(2);
  EXPECT_TRUE(screen_->contentPromt()->isHidden());
  // Emptied from code, not by typing: the placeholder must follow the text found when the box is
  // left, not the keystrokes.
  screen_->content()->setText("");
  ASSERT_TRUE(ui().tap(screen_->content()));
  screen_->clickScroll();
  EXPECT_FALSE(screen_->contentPromt()->isHidden());
  picture("talk-publish-left-empty.png");
}

TEST_F(RVPublishCarMateTalkCtrTest, AConcreteBrandAndTheChosenNeedGoWithTheTalk) {
  chooseBrand(1, "5", "奥迪");
  // The chooser is asked for need 3 and brand "-1" with "all brands" ruled out, as a talk needs
  // one concrete brand. The need picked there, 1, is what later goes out as protype.
  EXPECT_EQ(chooserNeed_, 3u);
  EXPECT_EQ(chooserBrand_, Value("-1"));
  EXPECT_TRUE(notAllBrand_);
  EXPECT_EQ(screen_->selectBt()->currentTitle(), "奥迪");
  EXPECT_EQ(screen_->selectBt()->frame().width(), 50);  // a narrow name keeps 50
  write("  ");
  picture("talk-publish-brand.png");
  ASSERT_TRUE(driver().tapBarButton("发布"));
  EXPECT_EQ(overlayText(screen_->view()), "发布话题中");
  // Without photos the upload step is skipped and the talk goes out at once, with an empty JSON
  // list as its image ids.
  EXPECT_TRUE(sent(kPublishUpload).empty());
  ASSERT_EQ(sent(kPublishOp).size(), 1u);
  const auto form = sent(kPublishOp)[0];
  EXPECT_EQ(field(form, "content"), "  ");  // spaces pass as typed
  EXPECT_EQ(Value::parseJson(field(form, "topicimgarr")).value(), Value::array());
  EXPECT_EQ(field(form, "protype"), "1");
  EXPECT_EQ(field(form, "brandid"), "5");

  ASSERT_TRUE(replyOk(kPublishOp));
  EXPECT_EQ(overlayText(screen_->view()), "发布成功");
  // Half a second after the reply the block has not run; at one full second it has run once, and
  // then the screen is popped.
  env_.fastForwardBy(0.5);
  EXPECT_EQ(published_, 0);
  env_.fastForwardBy(0.5);
  EXPECT_EQ(published_, 1);
  env_.runUntilIdle();
  EXPECT_EQ(top(), opener_);
}

TEST_F(RVPublishCarMateTalkCtrTest, PhotosFillTheStripUpToSixAndLeaveThroughTheViewer) {
  for (int i = 0; i < 4; ++i) { addPhoto(); }
  // Four photos already give the strip its height of 154. The fifth sits at y = 77 and ends at 77
  // + 65 = 142, inside that height.
  EXPECT_EQ(screen_->photoView()->frame().height(), 154);
  addPhoto();
  ASSERT_EQ(screen_->photoArray().size(), 5u);
  EXPECT_EQ(screen_->photoView()->subviews().at(4)->frame(), (ui::Rect(19, 77, 65, 65)));
  addPhoto();
  ASSERT_EQ(screen_->photoArray().size(), 6u);
  picture("talk-publish-photos.png");
  EXPECT_EQ(screen_->photoArray()[0].substr(0, 3), "\xFF\xD8\xFF");  // JPEG data

  // With six photos held, the limit is checked before the picker opens, so there is a toast and no
  // camera.
  screen_->clickTake();
  EXPECT_EQ(overlayText(screen_->view()), "图片不能超过6张");
  EXPECT_FALSE(picker());
  env_.fastForwardBy(1.5);
  ASSERT_TRUE(ui().tap(screen_->photoView()->subviews().at(2)));
  std::shared_ptr<ui::PhotoViewer> viewer;
  // The viewer is a view laid over the window, not a pushed controller, so it is searched for
  // among the window's subviews.
  for (const auto& view : window_->subviews()) {
    if (auto v = std::dynamic_pointer_cast<ui::PhotoViewer>(view)) { viewer = v; }
  }
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->currentPhotoIndex(), 2);
  EXPECT_TRUE(viewer->isDeleteEnabled());
  EXPECT_EQ(viewer->photos().size(), 6u);
  // The deletion reaches the screen through the viewer's callback, and the stored data and the
  // thumbnails must shrink together.
  viewer->deleteCurrentPhoto();
  EXPECT_EQ(screen_->photoArray().size(), 5u);
  EXPECT_EQ(screen_->photoView()->subviews().size(), 5u);
  // The viewer still shows the five left, though the strip made new thumbnails.
  ASSERT_EQ(viewer->pages().size(), 5u);
  for (const auto& page : viewer->pages()) { EXPECT_TRUE(page->image()); }
}

TEST_F(RVPublishCarMateTalkCtrTest, ACameraShotIsAlsoSavedToTheAlbumAndTheLastDeleteEmptiesTheStrip) {
  screen_->clickTake();
  auto camera = picker();
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->sourceType(), ui::ImagePickerSourceType::camera);
  EXPECT_TRUE(camera->allowsEditing());
  // A shot takes two ways: into the form and, as a file, into the album folder. The file count is
  // taken now and again after a library photo, which must not add a second file.
  ASSERT_TRUE(camera->takePicture());
  env_.runUntilIdle();
  EXPECT_FALSE(picker());
  ASSERT_EQ(screen_->photoArray().size(), 1u);
  const auto album = ui::ImagePicker::albumFolder();
  ASSERT_TRUE(std::filesystem::exists(album));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(album), std::filesystem::directory_iterator()), 1);
  addPhoto();  // from the album: not saved again
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(album), std::filesystem::directory_iterator()), 1);

  // The higher index goes first so that the next one is still valid. The viewer passed in is a
  // new, unrelated one; the index alone picks the photo.
  screen_->photoBrowserDeleteWithIndex(*ui::PhotoViewer::create(), 1);
  screen_->photoBrowserDeleteWithIndex(*ui::PhotoViewer::create(), 0);
  EXPECT_TRUE(screen_->photoArray().empty());
  EXPECT_TRUE(screen_->photoView()->subviews().empty());
  // With no photo left the strip falls back to its height of 85.
  EXPECT_EQ(screen_->photoView()->frame().height(), 85);
}

TEST_F(RVPublishCarMateTalkCtrTest, TheSheetOffersTheAlbumAndTheCameraAndAMissingSourceAlerts) {
  // The icon is reached by its position in the view tree, so adding or reordering subviews on this
  // screen changes what is tapped.
  ASSERT_TRUE(ui().tap(screen_->view()->subviews().at(0)->subviews().at(3)->subviews().at(0)));  // the camera icon
  auto sheet = driver().topSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title(), "请选择一张图片");
  picture("talk-publish-sheet.png");
  EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"我的图库", "拍照上传", "取消"}));
  // The camera is switched off while the sheet is already open. The sheet still offers it, so
  // availability has to be checked when the entry is chosen.
  ui::ImagePicker::setSourceTypeAvailable(ui::ImagePickerSourceType::camera, false);
  ASSERT_TRUE(driver().pressAlertButton("拍照上传"));
  env_.fastForwardBy(1);
  auto alerts = driver().alerts();
  ASSERT_EQ(alerts.size(), 1u);
  auto popup = std::dynamic_pointer_cast<ui::PopupAlert>(alerts[0]);
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->message(), "当前设备不支持拍摄功能");
  EXPECT_FALSE(picker());
}

TEST_F(RVPublishCarMateTalkCtrTest, PhotosUploadFirstAndTheirIdsGoWithTheTalk) {
  chooseBrand(3, "12", "福特");
  write("提车啦");
  addPhoto();
  addPhoto();
  ASSERT_TRUE(driver().tapBarButton("发布"));
  // The talk must wait for the upload, because it carries the ids from that reply.
  ASSERT_TRUE(sent(kPublishOp).empty());
  ASSERT_TRUE(replyFail(kPublishUpload, "图片太大"));
  EXPECT_EQ(overlayText(screen_->view()), "");  // the spinner goes without a word
  // A failed upload sends no talk and keeps the photos, so a second press can upload the same ones
  // again.
  EXPECT_EQ(screen_->photoArray().size(), 2u);

  ASSERT_TRUE(driver().tapBarButton("发布"));
  ASSERT_TRUE(replyOk(kPublishUpload, Value::array({Value::dictionary({{"id", "31"}, {"url", "upload/a.jpg"}}),
                                                    Value::dictionary({{"id", "32"}, {"url", "upload/b.jpg"}})})));
  ASSERT_EQ(sent(kPublishOp).size(), 1u);
  // Only the ids are sent on, in the order of the reply; the addresses are not.
  EXPECT_EQ(Value::parseJson(field(sent(kPublishOp)[0], "topicimgarr")).value(), Value::array({"31", "32"}));
  ASSERT_TRUE(replyFail(kPublishOp, "发布失败"));
  EXPECT_EQ(overlayText(screen_->view()), "发布失败");
  EXPECT_EQ(top(), screen_);
  EXPECT_EQ(published_, 0);
}

// "发布" sits in the navigation bar, where the spinner does not cover it. Presses a
// quarter of a second apart while the photos upload, while the talk is sent and after it
// was published (until the screen closes) send nothing more; a failure at either step
// leaves the form to be sent again.
TEST_F(RVPublishCarMateTalkCtrTest, OnePressPublishesOnceUntilTheRequestEnds) {
  chooseBrand(3, "12", "福特");
  write("提车啦");
  addPhoto();
  // Each press is followed by a quarter of a second, so three presses span 0.75 s while the
  // request is still open.
  auto press = [&](int times) {
    for (int i = 0; i < times; ++i) {
      ASSERT_TRUE(driver().tapBarButton("发布"));
      env_.fastForwardBy(0.25);
    }
  };
  const Value uploaded = Value::array({Value::dictionary({{"id", "31"}, {"url", "upload/a.jpg"}})});

  press(3);
  EXPECT_EQ(sent(kPublishUpload).size(), 1u);
  ASSERT_TRUE(replyFail(kPublishUpload, "图片太大"));
  // After the failure the first of these two presses starts the second upload and the other is
  // ignored: two uploads in total.
  press(2);
  EXPECT_EQ(sent(kPublishUpload).size(), 2u);
  ASSERT_TRUE(replyOk(kPublishUpload, uploaded));
  // Now the talk itself is under way, and it blocks further presses just as the upload did.
  press(2);
  EXPECT_EQ(sent(kPublishUpload).size(), 2u);
  EXPECT_EQ(sent(kPublishOp).size(), 1u);
  ASSERT_TRUE(replyFail(kPublishOp, "发布失败"));
  EXPECT_EQ(overlayText(screen_->view()), "发布失败");
  EXPECT_EQ(screen_->content()->text(), "提车啦");
  EXPECT_EQ(screen_->photoArray().size(), 1u);

  // A failed talk starts over from the upload; ids from the earlier upload are not reused. That
  // makes three uploads for two talks.
  press(2);
  ASSERT_TRUE(replyOk(kPublishUpload, uploaded));
  EXPECT_EQ(sent(kPublishOp).size(), 2u);
  ASSERT_TRUE(replyOk(kPublishOp));
  EXPECT_EQ(overlayText(screen_->view()), "发布成功");
  press(3);  // 0.75 s of the second before the screen closes
  EXPECT_EQ(sent(kPublishUpload).size(), 3u);
  EXPECT_EQ(sent(kPublishOp).size(), 2u);
  // 0.75 s and 0.5 s together pass the one-second wait, so the block has run and the screen is
  // gone.
  env_.fastForwardBy(0.5);
  env_.runUntilIdle();
  EXPECT_EQ(published_, 1);
  EXPECT_EQ(top(), opener_);
}

TEST_F(RVPublishCarMateTalkCtrTest, AFailedMomentsPostStillClosesTheScreenASecondLater) {
  auto sharing = APPManager::shareManager()->sharingService();
  ASSERT_TRUE(sharing);
  // Set before publishing, because the post to the timeline follows the successful reply without
  // another action by the test.
  sharing->setPostOutcome(sdk::kShareFailed);
  chooseBrand(0, "1", "大众");
  write("新车");
  ASSERT_TRUE(ui().tap(screen_->shareBt()));
  EXPECT_TRUE(screen_->shareBt()->isSelected());
  ASSERT_TRUE(driver().tapBarButton("发布"));
  ASSERT_TRUE(replyOk(kPublishOp));
  env_.fastForwardBy(1);
  env_.runUntilIdle();
  // The share is tried once, within the first second. Its failure is shown as a toast and takes
  // another second, so the block runs after two seconds instead of one; the talk itself counts as
  // published.
  ASSERT_EQ(sharing->shares().size(), 1u);
  EXPECT_EQ(sharing->shares()[0].platform, sdk::kShareWeChatTimeline);
  EXPECT_EQ(sharing->shareContent().weChatTimeline.title, "路骁会分享");
  EXPECT_EQ(overlayText(screen_->view()), "分享到微信朋友圈失败");
  EXPECT_EQ(published_, 0);
  env_.fastForwardBy(1);
  EXPECT_EQ(published_, 1);
  env_.runUntilIdle();
  EXPECT_EQ(top(), opener_);
}

}  // namespace
