/*
 * Exercises the user centre screen: its header, menu rows, photo picking and the chain of requests
 * behind a changed picture. The constructor pushes the screen, whose appearance starts a profile
 * request and raises an overlay that takes touches, so a test answers that request before it taps
 * anything. Closing a picker or popping a pushed screen is a new appearance and leaves another
 * profile request to answer. A changed picture then passes through two calls in order, the upload
 * and the change, and the stored avatar is rewritten after the second succeeds.
 */
#include "Account/RVMineCtr.hpp"

#include "Account/MineTableViewCell.hpp"
#include "Account/RVAboutUsCtr.hpp"
#include "Account/RVFeedBackViewController.hpp"
#include "Account/RVSettingViewController.hpp"
#include "AppCore/HttpManager.hpp"
#include "AppCore/Openers.hpp"
#include "Platform/kit/ChoiceSheet.hpp"
#include "Platform/kit/PopupAlert.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImagePicker.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "tests/Account/MineTabFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace account::test {
namespace {

using base::Value;

constexpr std::string_view kMineProfileCall = "getCarMateInfo";
constexpr std::string_view kMineUploadCall = "uploadimage";
constexpr std::string_view kMineChangeCall = "modifyBgAndAvator";

class RVMineCtrTest : public MineTabTest {
 protected:
  RVMineCtrTest() {
    // Gives the orders row a plain controller to open, which is why the row test expects the class
    // name BaseController for it.
    openers().mineOrders = [] { return BaseController::create(); };
    mine_ = RVMineCtr::create();
    push(mine_);
  }

  // Answers the profile request with the record.
  void answerProfile(const Value& record) { replyOk(pending(kMineProfileCall), record); }
  // The image loader's requests, in order.
  std::vector<std::string> imageUrls() const {
    std::vector<std::string> urls;
    for (const auto& started : images_->started()) { urls.push_back(started.request.url); }
    return urls;
  }
  // Compares pixel widths rather than image objects, so it recognises the placeholder as long as
  // the other picture has a different width. Without an image it returns false.
  bool showsPlaceholderAvatar() const {
    auto shown = mine_->imgHead()->image();
    return shown && shown->pixelWidth() == ui::Image::named("defaultAvator")->pixelWidth();
  }
  // The picker presented over the screen, or null.
  std::shared_ptr<ui::ImagePicker> picker() const {
    return std::dynamic_pointer_cast<ui::ImagePicker>(nav_->presentedViewController());
  }
  // Taps the avatar (or the background), picks "相册" and the first photo; the picker
  // then closes and the screen appears again.
  void pickPhotoFor(const std::shared_ptr<ui::ImageView>& target) {
    // A failed ASSERT in here leaves this helper, not the test that called it, so later failures
    // in the test may be mere consequences of the first one.
    ASSERT_TRUE(ui().tap(target));
    ASSERT_TRUE(driver().pressAlertButton("相册"));
    ASSERT_TRUE(picker());
    ASSERT_TRUE(picker()->pickLibraryPhoto(0));
    // Lets the picker finish closing. The appearance that follows starts a profile request, so
    // callers answer it before their next tap.
    env_.fastForwardBy(1);
  }

  std::shared_ptr<RVMineCtr> mine_;
};

TEST_F(RVMineCtrTest, ShowsTheStoredProfileUnderAMenuOfTwoSections) {
  EXPECT_EQ(mine_->title(), "用户中心");
  EXPECT_EQ(mine_->lblName()->text(), "老王");
  // The background begins 120 above its parent's top and ends at -120 + 320 = 200.
  EXPECT_EQ(mine_->imgView()->frame(), ui::Rect(0, -120, 320, 320));
  EXPECT_EQ(mine_->imgHead()->superview()->frame(), ui::Rect(17, 173, 66, 66));
  EXPECT_EQ(mine_->lblName()->frame().origin, ui::Point(93, 210));
  // The stored avatar is requested straight away, while the profile request is still unanswered.
  EXPECT_EQ(imageUrls(), std::vector<std::string>{"http://img.test/stored.png"});
  EXPECT_EQ(overlayText(mine_->view()), "请稍候");
  EXPECT_EQ(field(pending(kMineProfileCall), "memberid"), "10086");

  auto& table = *mine_->tabMine();
  ASSERT_EQ(table.numberOfSections(), 2);
  EXPECT_EQ(table.numberOfRowsInSection(0), 1);
  EXPECT_EQ(table.numberOfRowsInSection(1), 3);
  // The gap of 14 separates the two sections; the last one has no footer.
  EXPECT_EQ(table.rectForFooterInSection(0).height(), 14);
  EXPECT_EQ(table.rectForFooterInSection(1).height(), 0);
  const char* texts[] = {"我的订单", "设置", "关于路骁会", "意见反馈"};
  const ui::IndexPath paths[] = {{0, 0}, {1, 0}, {1, 1}, {1, 2}};
  for (size_t i = 0; i < std::size(paths); ++i) {
    auto cell = std::dynamic_pointer_cast<MineTableViewCell>(table.cellForRowAtIndexPath(paths[i]));
    ASSERT_TRUE(cell) << texts[i];
    EXPECT_EQ(cell->reuseIdentifier(), RVMineCtr::kCellIdentifier);
    EXPECT_EQ(cell->lblName()->text(), texts[i]);
    EXPECT_TRUE(cell->imgLeft()->image()) << texts[i];
    // The icon is centred in the row: 7 above, 30 for itself and 7 below make the height of 44
    // checked further down. The label starts at 10 + 30 + 10 = 50.
    EXPECT_EQ(cell->imgLeft()->frame(), ui::Rect(10, 7, 30, 30));
    EXPECT_EQ(cell->lblName()->frame(), ui::Rect(50, 7, 85, 30));
    EXPECT_EQ(cell->accessoryType(), ui::TableViewCellAccessoryType::disclosureIndicator);
    EXPECT_EQ(table.rectForRowAtIndexPath(paths[i]).height(), 44);
  }
  shot("mine-placeholder");
}

TEST_F(RVMineCtrTest, TheProfileShowsItsPicturesButTheLabelKeepsTheStoredNickname) {
  // The reply carries a nickname that differs from the stored one, so the label check below can
  // tell which of the two the screen uses.
  answerProfile(Value::dictionary(
      {{"avator", "http://img.test/a.png"}, {"bgurl", "http://img.test/bg.jpg"}, {"nickname", "别的名字"}}));
  EXPECT_EQ(overlayText(mine_->view()), "");
  EXPECT_EQ(imageUrls(), (std::vector<std::string>{"http://img.test/stored.png", "http://img.test/a.png",
                                                   "http://img.test/bg.jpg"}));
  EXPECT_EQ(mine_->lblName()->text(), "老王");

  // The pictures arrive; the header shows them.
  auto face = ui::Image::fromFile(ui::ImagePicker::libraryPhotos().at(0)).valueOr(nullptr);
  auto backdrop = ui::Image::named("guide3.jpg");
  ASSERT_TRUE(face && backdrop);
  // Replies are matched by a part of the URL, so the stored avatar's request stays unanswered and
  // can't overwrite the new picture.
  ASSERT_TRUE(images_->reply(images_->findPending("a.png").value(), {200, "image/png", face->pngData()}));
  ASSERT_TRUE(images_->reply(images_->findPending("bg.jpg").value(), {200, "image/jpeg", backdrop->jpegData(0.8)}));
  // The picture may reach the view some time after the reply, so the test runs the loop until it
  // does, with a limit of 10. Height identifies it because lossy JPEG coding changes pixels but
  // not dimensions.
  ASSERT_TRUE(env_.runUntil(
      [&] { return mine_->imgView()->image() && mine_->imgView()->image()->pixelHeight() == backdrop->pixelHeight(); },
      10));
  shot("mine-loaded");
}

TEST_F(RVMineCtrTest, AReplyWithoutPicturesLeavesThePlaceholders) {
  answerProfile(Value::dictionary({{"nickname", "x"}}));
  ASSERT_TRUE(mine_->imgHead()->image() && mine_->imgView()->image());
  EXPECT_EQ(mine_->imgHead()->image()->pixelWidth(), ui::Image::named("defaultAvator")->pixelWidth());
  EXPECT_EQ(mine_->imgView()->image()->pixelWidth(), ui::Image::named("avatar_bg.jpg")->pixelWidth());
  // Proves that the two placeholders differ in width; otherwise the two checks above would also
  // pass with the pictures swapped.
  EXPECT_NE(mine_->imgHead()->image()->pixelWidth(), mine_->imgView()->image()->pixelWidth());
  EXPECT_EQ(imageUrls().size(), 1u);  // only the stored avatar was ever asked for
}

TEST_F(RVMineCtrTest, AFailedProfileShowsTheMessageAndKeepsTheHeader) {
  replyFailure(pending(kMineProfileCall), "服务器忙");
  EXPECT_EQ(overlayText(mine_->view()), "服务器忙");
  EXPECT_EQ(mine_->lblName()->text(), "老王");
  // The failure message goes away by itself within this time, with no tap needed.
  env_.fastForwardBy(1.5);
  EXPECT_EQ(overlayText(mine_->view()), "");
}

TEST_F(RVMineCtrTest, EveryAppearanceFetchesTheProfileAndShowsTheStoredNicknameAgain) {
  answerProfile(Value::dictionary());
  ASSERT_TRUE(ui().tapText("设置"));
  EXPECT_EQ(nav_->topViewController()->classInfo().name, std::string_view("RVSettingViewController"));
  // Writes the store directly while the settings screen covers this one, so the new name can reach
  // the label only through the next appearance.
  base::UserDefaults::standard().setObject("新名字", "nickname");  // the nickname screen changed it
  nav_->popViewControllerAnimated(/*animated=*/false);
  env_.runUntilIdle();
  // The first request came from the constructor's push, the second from the return to this screen.
  EXPECT_EQ(startedCount(kMineProfileCall), 2u);
  answerProfile(Value::dictionary());
  EXPECT_EQ(mine_->lblName()->text(), "新名字");

  // Closing the picker is an appearance too.
  ASSERT_TRUE(ui().tap(mine_->imgView()));
  ASSERT_TRUE(driver().pressAlertButton("拍照"));
  ASSERT_TRUE(picker());
  // Cancelling is enough to cause the third request; no photo has to be picked.
  picker()->cancel();
  env_.fastForwardBy(1);
  EXPECT_FALSE(picker());
  EXPECT_EQ(startedCount(kMineProfileCall), 3u);
}

TEST_F(RVMineCtrTest, EachMenuRowPushesItsScreenWithoutTheBottomBar) {
  struct RowCase {
    const char* text;
    std::string_view screen;
  };
  const RowCase cases[] = {{"我的订单", "BaseController"},
                           {"设置", "RVSettingViewController"},
                           {"关于路骁会", "RVAboutUsCtr"},
                           {"意见反馈", "RVFeedBackViewController"}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    answerProfile(Value::dictionary());  // the spinner takes the touches until then
    ASSERT_TRUE(ui().tapText(row.text));
    auto top = nav_->topViewController();
    EXPECT_EQ(top->classInfo().name, row.screen);
    EXPECT_TRUE(top->hidesBottomBarWhenPushed());
    // The tap must not leave the row highlighted for when the user comes back.
    EXPECT_TRUE(mine_->tabMine()->indexPathsForSelectedRows().empty());
    // The pop makes the screen appear again, which starts the profile request that the next round
    // answers.
    nav_->popViewControllerAnimated(/*animated=*/false);
    env_.fastForwardBy(1);
  }
}

TEST_F(RVMineCtrTest, TheSheetOffersTheAlbumThenTheCameraAndCancelOpensNothing) {
  struct SheetCase {
    const char* button;
    bool opens;
    ui::ImagePickerSourceType source;
  };
  // Cancel comes last because it closes no picker: it brings no new appearance, and so no profile
  // request for a further round to answer.
  const SheetCase cases[] = {{"相册", true, ui::ImagePickerSourceType::photoLibrary},
                             {"拍照", true, ui::ImagePickerSourceType::camera},
                             {"取消", false, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    answerProfile(Value::dictionary());
    ASSERT_TRUE(ui().tap(mine_->imgHead()));
    auto sheet = std::dynamic_pointer_cast<ui::ChoiceSheet>(ui::Application::sharedApplication()->alerts().back());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"相册", "拍照", "取消"}));
    ASSERT_TRUE(driver().pressAlertButton(c.button));
    // The tapped view is remembered before a source is chosen, so this holds even when the sheet
    // is cancelled.
    EXPECT_EQ(mine_->currentImg(), mine_->imgHead());
    ASSERT_EQ(picker() != nullptr, c.opens);
    if (!c.opens) { continue; }
    EXPECT_EQ(picker()->sourceType(), c.source);
    EXPECT_TRUE(picker()->allowsEditing());
    EXPECT_EQ(picker()->mediaTypes(), std::vector<std::string>{std::string(ui::ImagePicker::kMediaTypeImage)});
    picker()->cancel();
    env_.fastForwardBy(1);
  }
  EXPECT_EQ(startedCount(kMineUploadCall), 0u);
}

TEST_F(RVMineCtrTest, ASourceTheDeviceLacksGivesTheAlertInsteadOfAPicker) {
  for (auto source : {ui::ImagePickerSourceType::camera, ui::ImagePickerSourceType::photoLibrary}) {
    ui::ImagePicker::setSourceTypeAvailable(source, false);
    // Called directly, without the sheet, so the profile request can stay unanswered here.
    mine_->takePicker(source);
    EXPECT_FALSE(picker());
    auto alert = std::dynamic_pointer_cast<ui::PopupAlert>(ui::Application::sharedApplication()->alerts().back());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "当前设备不支持拍摄功能");
    ASSERT_TRUE(driver().pressAlertButton("确定"));
    env_.fastForwardBy(1);
  }
}

// One picture that can be changed. The name becomes the suffix of the test's name, and the type is
// what the change call must send: "0" for the avatar, "1" for the background.
struct ChangeCase {
  const char* name;
  bool avatar;
  const char* type;
};
class RVMineCtrChangeTest : public RVMineCtrTest, public testing::WithParamInterface<ChangeCase> {};

// Follows one pick through its whole chain: photo, upload, profile reload, change call, then the
// view and the store. The upload's id is kept because its reply is held back until the reload has
// been answered.
TEST_P(RVMineCtrChangeTest, APickUploadsA400SquareJpegThenChangesThePicture) {
  answerProfile(Value::dictionary());
  const bool avatar = GetParam().avatar;
  auto target = avatar ? mine_->imgHead() : mine_->imgView();
  pickPhotoFor(target);
  EXPECT_FALSE(picker());

  const net::TransferId upload = pending(kMineUploadCall);
  const auto& request = *transport_->request(upload);
  EXPECT_NE(request.url.find("&userid=10086&tokenid=tk-1"), std::string::npos);
  const auto parts = net::test::ScriptedTransport::multipartParts(request);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].name, "imgName0");
  EXPECT_EQ(parts[0].fileName, "fileName0");
  EXPECT_EQ(parts[0].contentType, "image/png");
  auto sent = ui::Image::fromData(parts[0].bytes);
  ASSERT_TRUE(sent.ok());
  EXPECT_EQ(parts[0].bytes.substr(0, 2), "\xFF\xD8");  // JPEG inside the "png" part
  EXPECT_EQ(sent.value()->pixelWidth(), 400);
  EXPECT_EQ(sent.value()->pixelHeight(), 400);
  // The picker's closing reloaded the profile, whose overlay replaced the upload's.
  EXPECT_EQ(startedCount(kMineProfileCall), 2u);
  EXPECT_EQ(overlayText(mine_->view()), "请稍候");
  answerProfile(Value::dictionary());

  // The upload answers with an array of records. The url of its single entry goes on to the change
  // call unaltered, still a relative path.
  replyOk(upload, Value::array({Value::dictionary({{"id", "7"}, {"url", "upload/2026/p7.jpg"}})}));
  const net::TransferId change = pending(kMineChangeCall);
  EXPECT_EQ(field(change, "imgurl"), "upload/2026/p7.jpg");
  EXPECT_EQ(field(change, "type"), GetParam().type);
  // A finished upload alone must not touch the stored avatar, since the change call can still
  // fail.
  EXPECT_EQ(stored("avator"), Value("http://img.test/stored.png"));

  replyOk(change);
  EXPECT_EQ(overlayText(mine_->view()), "上传成功");
  ASSERT_TRUE(target->image());
  EXPECT_GT(target->image()->pixelWidth(), 400);  // the picked picture itself, not the upload copy
  // The store gets an absolute address: the base URL, a slash and the relative path. Changing the
  // background leaves the avatar's entry as it was.
  EXPECT_EQ(stored("avator"), avatar ? Value(HttpManager::shareManager()->baseUrl() + "/upload/2026/p7.jpg")
                                     : Value("http://img.test/stored.png"));
}

INSTANTIATE_TEST_SUITE_P(Pictures, RVMineCtrChangeTest,
                         testing::Values(ChangeCase{"Avatar", true, "0"}, ChangeCase{"Background", false, "1"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(RVMineCtrTest, AnUploadThatNamesNoPictureFailsSilently) {
  answerProfile(Value::dictionary());
  // Five replies that yield no usable url: a default value, an empty array, a record without the
  // key, a record with an empty url, and a string where an array is expected. Each counts as
  // success for the transport, so the screen itself has to check the data.
  const Value replies[] = {Value(), Value::array(), Value::array({Value::dictionary({{"id", "7"}})}),
                           Value::array({Value::dictionary({{"id", "7"}, {"url", ""}})}), Value("oops")};
  for (const auto& data : replies) {
    SCOPED_TRACE(data.toJson());
    pickPhotoFor(mine_->imgHead());
    answerProfile(Value::dictionary());
    replyOk(pending(kMineUploadCall), data);
    EXPECT_EQ(overlayText(mine_->view()), "");
    // Without a url the chain ends here; a change call would have no picture to name.
    EXPECT_EQ(startedCount(kMineChangeCall), 0u);
    EXPECT_TRUE(showsPlaceholderAvatar());
    EXPECT_EQ(stored("avator"), Value("http://img.test/stored.png"));
  }
}

TEST_F(RVMineCtrTest, UploadAndChangeFailuresOnlyTakeTheOverlayAway) {
  answerProfile(Value::dictionary());
  pickPhotoFor(mine_->imgHead());
  answerProfile(Value::dictionary());
  // Unlike a failed profile, a failed upload doesn't show the server's message; the overlay just
  // disappears.
  replyFailure(pending(kMineUploadCall), "上传失败了");
  EXPECT_EQ(overlayText(mine_->view()), "");

  // The second round lets the upload through, so the failure now falls on the change call. The
  // view and the store must still be untouched, which shows that neither is updated ahead of the
  // server's consent.
  pickPhotoFor(mine_->imgHead());
  answerProfile(Value::dictionary());
  replyOk(pending(kMineUploadCall), Value::array({Value::dictionary({{"id", "8"}, {"url", "u/8.jpg"}})}));
  replyFailure(pending(kMineChangeCall), "修改失败");
  EXPECT_EQ(overlayText(mine_->view()), "");
  EXPECT_TRUE(showsPlaceholderAvatar());
  EXPECT_EQ(stored("avator"), Value("http://img.test/stored.png"));
}

}  // namespace
}  // namespace account::test
