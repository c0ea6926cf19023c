/*
 * Tests the form in which a merchant describes a shop, from the empty screen through its checks to
 * submission, skipping and logging out. Submission takes two requests: the pictures are uploaded
 * first, and the ids from that reply go with the texts into the second. Only a success of both
 * leads on to the main screen, which replaces the window's root; a failure leaves the filled form
 * in place. Most tests begin with fillAll(), which makes a form that passes every check, and then
 * change one thing or answer the pending request.
 */
#include "Account/RVEditInfoCtr.hpp"

#include "AppCore/NormalToolKit.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/kit/PopupAlert.hpp"
#include "Platform/net/MultipartBody.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "tests/Account/EditInfoFixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace account::test {
namespace {

using base::Value;

// Adds complete fillings of the form to the shared fixture, along with the means to recognise its
// uploads and the screen that follows it.
class RVEditInfoCtrTest : public EditInfoTest {
 protected:
  // The JPEG the form uploads for a picture.
  static std::string uploaded(const ui::ImagePtr& image) {
    std::string jpeg;
    // Goes through the same two steps expected of the form, resizing with a 400 by 400 size and
    // then encoding to JPEG, so the uploaded bytes can be compared exactly.
    AppUtils::imageHandleWithOriginalImage(NormalToolKit::reSizeImage(image, {400, 400}), jpeg);
    return jpeg;
  }
  // Business content with brands "11" and "12" (insurance on) chosen through the picker.
  void chooseContent() {
    openPicker();
    // The server marks what the merchant sells already: 奥迪 stays chosen with 宝马.
    Value list = brands({{"11", "奥迪"}, {"12", "宝马"}});
    // Has to be set before chooseBrand() hands the list over. The key is spelled "seleted" in the
    // data, and the name must be kept as it is.
    list.at(0).set("seleted", "1");
    chooseBrand(list, 1, 0);
    tapPickerRow(1, 0);
    finishPicker();
  }
  // Uses only the third of the shop photo slots, to show that one picture in any slot is enough
  // and that empty slots before it do no harm.
  void fillAll() {
    fillTexts();
    chooseContent();
    pickPicture(form_->shopPhoto3(), red_);
    pickPicture(form_->passport(), blue_);
  }
  bool showsMainScreen() const {
    // The main screen is recognised by a tab bar controller at the root of the window, where the
    // form's navigation controller does not qualify.
    return std::dynamic_pointer_cast<ui::TabBarController>(window_->rootViewController()) != nullptr;
  }

  // Two plain colours give different bytes, so a swap of the shop photo and the licence in the
  // upload would be noticed.
  ui::ImagePtr red_ = picture(ui::Color::red());
  ui::ImagePtr blue_ = picture(ui::Color::blue());
};

TEST_F(RVEditInfoCtrTest, TheEmptyFormInsideItsNavigationController) {
  ASSERT_TRUE(form_);
  EXPECT_EQ(editNav_->viewControllers().size(), 1u);
  EXPECT_EQ(form_->mainScroll()->contentSize(), (ui::Size{320, RVEditInfoCtr::kContentHeight}));
  // A title that was never set and an empty one are treated alike here.
  EXPECT_EQ(form_->productBt()->titleForState(ui::ControlState::kNormal).value_or(""), "");
  EXPECT_EQ(form_->area()->titleForState(ui::ControlState::kNormal).value_or(""), "");
  EXPECT_EQ(form_->confirm()->backgroundColor(), ui::Color::fromRGB(34, 179, 233));
  EXPECT_EQ(form_->confirm()->layer().cornerRadius(), 22);
  for (const auto& photo : {form_->shopPhoto1(), form_->shopPhoto2(), form_->shopPhoto3(), form_->passport()}) {
    EXPECT_EQ(photo->backgroundColor(), ui::Color::fromRGB(204, 204, 204));
    EXPECT_FALSE(photo->backgroundImageForState(ui::ControlState::kNormal));
  }
  // Opening the form must not cause any request.
  EXPECT_TRUE(transport_->started().empty());
  shot("edit-info-empty");
}

// Each case fills the whole form but for what `leaveOut` undoes; the first check that
// fails names it and focuses its field, if it has one.
struct CheckCase {
  // Also becomes the ending of the test's name, so it must be unique and made of letters and
  // digits only.
  const char* name;
  // Runs on the finished form after fillAll(), so what it clears is all that is lacking.
  std::function<void(RVEditInfoCtr&)> leaveOut;
  const char* toast;
  const char* focus;  // accessibility id, or "" for none
};

// Runs one test for each way of leaving the form incomplete.
class RVEditInfoCtrCheckTest : public RVEditInfoCtrTest, public testing::WithParamInterface<CheckCase> {};

TEST_P(RVEditInfoCtrCheckTest, TheFirstFailingCheckShowsItsTextAndFocus) {
  fillAll();
  GetParam().leaveOut(*form_);
  // Called directly first, to tie the message and the focus to the check itself; the button is
  // pressed further down.
  EXPECT_FALSE(form_->checkData());
  EXPECT_EQ(overlayText(form_->view()), GetParam().toast);
  const std::string focus = GetParam().focus;
  // Looks at all five text inputs, so a wrong focus is caught as well as a missing one. With an
  // empty focus none of them may be the first responder, as for the buttons and pictures.
  for (const auto& id : {"shopName", "peopleName", "productPhone", "introuduce", "address"}) {
    auto view = ui().findByAccessibilityId(id);
    ASSERT_TRUE(view) << id;
    EXPECT_EQ(view->isFirstResponder(), focus == id) << id;
  }
  // The confirm button must run the same checks and stop there, before any picture is uploaded.
  form_->confirm()->sendActionsForControlEvents(ui::ControlEvent::kTouchUpInside);
  EXPECT_TRUE(transport_->findPending("uploadimage") == std::nullopt);
}

// Undoes pickPicture(): a button counts as having a picture only while it has a background image.
void noPicture(const std::shared_ptr<ui::Button>& button) {
  button->setBackgroundImage(nullptr);
}

// The rows follow the order of the checks, from the shop's name to the licence. Two of them leave
// out several things at once to prove that the earlier one is named. The content title is emptied
// and the area title removed, and both count as not filled in.
INSTANTIATE_TEST_SUITE_P(
    Checks, RVEditInfoCtrCheckTest,
    testing::Values(
        CheckCase{"ShopName", [](RVEditInfoCtr& f) { f.shopName()->setText(""); }, "请输入商铺名称", "shopName"},
        CheckCase{"AllTextsEmptyNamesTheFirst",
                  [](RVEditInfoCtr& f) {
                    // Three of the texts are missing, yet only the first in order may be reported
                    // and focused.
                    f.shopName()->setText("");
                    f.peopleName()->setText("");
                    f.address()->setText("");
                  },
                  "请输入商铺名称", "shopName"},
        CheckCase{"PeopleName", [](RVEditInfoCtr& f) { f.peopleName()->setText(""); }, "请输入负责人姓名",
                  "peopleName"},
        CheckCase{"Phone", [](RVEditInfoCtr& f) { f.productPhone()->setText(""); }, "请输入商户联系电话",
                  "productPhone"},
        CheckCase{"Introduction", [](RVEditInfoCtr& f) { f.introuduce()->setText(""); }, "请输入店铺简介",
                  "introuduce"},
        CheckCase{"Content", [](RVEditInfoCtr& f) { f.productBt()->setTitle(""); }, "请输入经营内容", ""},
        CheckCase{"Area", [](RVEditInfoCtr& f) { f.area()->setTitle(std::nullopt); }, "请选择商铺地区", ""},
        CheckCase{"Address", [](RVEditInfoCtr& f) { f.address()->setText(""); }, "请输入商铺地址", "address"},
        CheckCase{"ShopPhoto", [](RVEditInfoCtr& f) { noPicture(f.shopPhoto3()); }, "请至少上传一张商铺照片", ""},
        CheckCase{"ShopPhotoBeforeLicence",
                  [](RVEditInfoCtr& f) {
                    // Both pictures are missing here; the shop photo is asked for before the
                    // licence.
                    noPicture(f.shopPhoto3());
                    noPicture(f.passport());
                  },
                  "请至少上传一张商铺照片", ""},
        CheckCase{"Licence", [](RVEditInfoCtr& f) { noPicture(f.passport()); }, "请上传营业执照", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A name of two spaces is not empty, so it passes, and it is not trimmed on the way to the server.
TEST_F(RVEditInfoCtrTest, SpacesPassTheChecksAndAreSentAsTheyAre) {
  fillAll();
  form_->shopName()->setText("  ");
  EXPECT_TRUE(form_->checkData());
  form_->confirm()->sendActionsForControlEvents(ui::ControlEvent::kTouchUpInside);
  // The reply holds one id for each of the two pictures; with fewer the second request would not
  // be sent.
  replyOk(pending("uploadimage"), Value::array({Value::dictionary({{"id", "7"}, {"url", "u/7.jpg"}}),
                                                Value::dictionary({{"id", "8"}, {"url", "u/8.jpg"}})}));
  EXPECT_EQ(field(pending("fillInformation"), "distributorname"), "  ");
}

// Follows one submission to its end and checks what each request carries and what the screen shows
// in between.
TEST_F(RVEditInfoCtrTest, OneShopPhotoInTheThirdSlotAndTheLicenceAreSentInOrderWithTheirIds) {
  fillAll();
  form_->confirm()->sendActionsForControlEvents(ui::ControlEvent::kTouchUpInside);
  EXPECT_EQ(overlayText(form_->view()), "上传资料中");
  const auto upload = pending("uploadimage");
  const auto parts = net::test::ScriptedTransport::multipartParts(*transport_->request(upload));
  // The two empty slots take no part: the numbering starts at 0 with the picture from the third
  // slot, and the licence comes last.
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].name, "imgName0");
  EXPECT_EQ(parts[0].bytes, uploaded(red_));
  EXPECT_EQ(parts[1].name, "imgName1");
  EXPECT_EQ(parts[1].bytes, uploaded(blue_));

  // The ids are matched to the pictures by position, so 31 belongs to the shop photo and 32 to the
  // licence.
  replyOk(upload, Value::array({Value::dictionary({{"id", "31"}, {"url", "u/31.jpg"}}),
                                Value::dictionary({{"id", "32"}, {"url", "u/32.jpg"}})}));
  EXPECT_EQ(overlayText(form_->view()), "上传资料中");  // until the next toast
  const auto sent = pending("fillInformation");
  EXPECT_EQ(field(sent, "distributorname"), "路骁汽车服务");
  EXPECT_EQ(field(sent, "names"), "王师傅");
  EXPECT_EQ(field(sent, "phone"), "13800000003");
  EXPECT_EQ(field(sent, "cityid"), "2");
  EXPECT_EQ(field(sent, "address"), "浦东新区张江路1号");
  EXPECT_EQ(field(sent, "descripts"), "专营大众、奥迪");
  // The shop photo ids are sent as the text of a JSON array, even when there is only one, while
  // the licence goes as a bare id.
  EXPECT_EQ(Value::parseJson(field(sent, "shopimageurl")).value(), Value::array({"31"}));
  EXPECT_EQ(field(sent, "licenseiurl"), "32");
  auto range = Value::parseJson(field(sent, "operaterange"));
  ASSERT_TRUE(range.ok());
  // The chosen business content travels as JSON text and must read back equal to what the form
  // holds.
  EXPECT_EQ(range.value(), form_->sellDict());
  EXPECT_EQ(range.value()["batch"], Value::array({"11", "12"}));
  EXPECT_EQ(range.value()["insurancetype"], Value::array({"11", "12"}));
  // A kind of business that was not chosen is still sent, as an empty array.
  EXPECT_EQ(range.value()["mantancetype"], Value::array());

  replyOk(sent);
  EXPECT_EQ(overlayText(form_->view()), "资料上传成功，正在审核中");
  // The change of screen comes exactly one second after the success: not yet at 0.99 s, but done
  // at 1.00 s.
  env_.fastForwardBy(0.99);
  EXPECT_FALSE(showsMainScreen());
  env_.fastForwardBy(0.01);
  EXPECT_TRUE(showsMainScreen());
}

// An upload reply without an id for every picture: nothing is sent, the spinner goes.
TEST_F(RVEditInfoCtrTest, AnUploadReplyShortOfIdsIsAFailedUpload) {
  // Four replies that report success but lack ids: one entry for two pictures, a second entry
  // without an id, a dictionary in place of the array, and no data at all, since replyOk() leaves
  // out a missing value.
  const Value replies[] = {Value::array({Value::dictionary({{"id", "31"}})}),
                           Value::array({Value::dictionary({{"id", "31"}}), Value::dictionary({{"url", "u"}})}),
                           Value::dictionary({{"id", "31"}}), Value()};
  // Filled once for all the replies, so each later round also proves that the failed one before it
  // left the form ready to submit.
  fillAll();
  for (const auto& reply : replies) {
    SCOPED_TRACE(reply.toJson());
    form_->confirm()->sendActionsForControlEvents(ui::ControlEvent::kTouchUpInside);
    replyOk(pending("uploadimage"), reply);
    EXPECT_EQ(overlayText(form_->view()), "");
    // The count covers the whole test, so it shows that none of the rounds so far has sent the
    // second request.
    EXPECT_EQ(startedCount("fillInformation"), 0u);
  }
}

// Fails the submission first at the upload and then at the second request. The first failure shows
// no text, the second shows the server's.
TEST_F(RVEditInfoCtrTest, FailuresKeepTheFormAndASecondSubmissionUploadsAgain) {
  fillAll();
  form_->confirm()->sendActionsForControlEvents(ui::ControlEvent::kTouchUpInside);
  replyFailure(pending("uploadimage"), "上传失败");
  EXPECT_EQ(overlayText(form_->view()), "");  // silently
  EXPECT_EQ(startedCount("fillInformation"), 0u);

  form_->confirm()->sendActionsForControlEvents(ui::ControlEvent::kTouchUpInside);
  replyOk(pending("uploadimage"), Value::array({Value::dictionary({{"id", "1"}}), Value::dictionary({{"id", "2"}})}));
  replyFailure(pending("fillInformation"), "城市不存在");
  EXPECT_EQ(overlayText(form_->view()), "城市不存在");
  // Well past the one second after which a success would have changed the screen.
  env_.fastForwardBy(5);
  EXPECT_FALSE(showsMainScreen());
  EXPECT_EQ(form_->shopName()->text(), "路骁汽车服务");

  form_->confirm()->sendActionsForControlEvents(ui::ControlEvent::kTouchUpInside);
  // The pictures go up a third time although the second upload had succeeded: its ids are not
  // reused.
  EXPECT_EQ(startedCount("uploadimage"), 3u);
}

TEST_F(RVEditInfoCtrTest, APickedPictureReplacesTheTitleACancelledPickChangesNothing) {
  pickPicture(form_->shopPhoto2(), red_);
  EXPECT_EQ(form_->currentCardBtn(), form_->shopPhoto2());
  const ui::ImagePtr picked = form_->shopPhoto2()->backgroundImageForState(ui::ControlState::kNormal);
  ASSERT_TRUE(picked);
  // Compares the encoded pixels, so it does not matter whether the button holds the same image
  // object.
  EXPECT_EQ(picked->pngData(), red_->pngData());
  // The caption is emptied so that it does not lie over the picture.
  EXPECT_EQ(form_->shopPhoto2()->titleForState(ui::ControlState::kNormal), "");
  EXPECT_FALSE(editNav_->presentedViewController());

  form_->shopPhoto2()->sendActionsForControlEvents(ui::ControlEvent::kTouchUpInside);
  ASSERT_TRUE(driver().pressAlertButton("拍照"));
  auto shown = std::dynamic_pointer_cast<ui::ImagePicker>(editNav_->presentedViewController());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->sourceType(), ui::ImagePickerSourceType::camera);
  // Cancelling in the camera must leave the earlier picture in place, checked below as the very
  // same object.
  shown->cancel();
  settle();
  EXPECT_FALSE(editNav_->presentedViewController());
  EXPECT_EQ(form_->shopPhoto2()->backgroundImageForState(ui::ControlState::kNormal), picked);

  form_->passport()->sendActionsForControlEvents(ui::ControlEvent::kTouchUpInside);
  // Here the choice of source itself is cancelled, so no picker may appear at all.
  ASSERT_TRUE(driver().pressAlertButton("取消"));
  settle();
  EXPECT_FALSE(editNav_->presentedViewController());
}

TEST_F(RVEditInfoCtrTest, WithoutACameraTheAlertShowsAndNoPicker) {
  // Must come before the button is pressed, since the form finds out about the camera when the
  // user asks for it.
  ui::ImagePicker::setSourceTypeAvailable(ui::ImagePickerSourceType::camera, false);
  form_->shopPhoto1()->sendActionsForControlEvents(ui::ControlEvent::kTouchUpInside);
  ASSERT_TRUE(driver().pressAlertButton("拍照"));
  settle();
  EXPECT_FALSE(editNav_->presentedViewController());
  auto alert =
      std::dynamic_pointer_cast<ui::PopupAlert>(driver().alerts().empty() ? nullptr : driver().alerts().back());
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "当前设备不支持拍摄功能");
}

TEST_F(RVEditInfoCtrTest, TheAreaComesFromTheCityList) {
  form_->area()->sendActionsForControlEvents(ui::ControlEvent::kTouchUpInside);
  settle();
  // With no city chosen yet, the list is opened with this name.
  EXPECT_EQ(cityListName_, Value("长沙"));
  EXPECT_EQ(editNav_->viewControllers().size(), 2u);
  EXPECT_TRUE(editNav_->topViewController()->hidesBottomBarWhenPushed());
  // Calls the callback that the form gave to the city list, as picking a row there would. The name
  // becomes the button's title and the id is kept apart from it for the request.
  cityPicked_(Value("上海"), Value(2));
  EXPECT_EQ(form_->area()->titleForState(ui::ControlState::kNormal), "上海");
  EXPECT_EQ(form_->cityId(), Value(2));
}

TEST_F(RVEditInfoCtrTest, SkippingShowsTheMainScreenAtOnceAndSendsNothing) {
  // Texts are filled in first to show that skipping neither checks nor sends what was typed.
  fillTexts();
  form_->jumpBt()->sendActionsForControlEvents(ui::ControlEvent::kTouchUpInside);
  // No time is advanced before this: skipping has no delay, unlike a finished submission.
  EXPECT_TRUE(showsMainScreen());
  EXPECT_TRUE(transport_->started().empty());
  EXPECT_TRUE(SessionStore::current().isSignedIn());
}

TEST_F(RVEditInfoCtrTest, LogoutRunsTheUsersLogout) {
  form_->logoutBt()->sendActionsForControlEvents(ui::ControlEvent::kTouchUpInside);
  env_.runUntilIdle();  // no chat service here: the server is told at once
  EXPECT_EQ(overlayText(form_->view()), "成功退出");
  // The request is still unanswered while the user is already signed out on the device, so the
  // logout does not wait for the server.
  EXPECT_NE(transport_->findPending("behavior=logout"), std::nullopt);
  EXPECT_FALSE(SessionStore::current().isSignedIn());
  // The token is removed altogether, not replaced by an empty text.
  EXPECT_TRUE(stored("tokenid").isMissing());
  // As after a submission, the main screen comes one second later, which leaves the message time
  // to be read.
  env_.fastForwardBy(0.99);
  EXPECT_FALSE(showsMainScreen());
  env_.fastForwardBy(0.01);
  EXPECT_TRUE(showsMainScreen());
}

TEST_F(RVEditInfoCtrTest, TheViewReturnsBelowTheBarOnceTheKeyboardHasGone) {
  // Remembered before the keyboard comes, because the form moves its whole view and has to find
  // the way back to this frame.
  const ui::Rect rest = form_->view()->frame();
  ASSERT_EQ(rest.y(), RVEditInfoCtr::kFormTop);
  ASSERT_TRUE(form_->address()->becomeFirstResponder());
  settle();
  EXPECT_LT(form_->view()->frame().y(), rest.y());  // raised above the keyboard
  // Takes the focus from whichever field has it, which sends the keyboard away.
  form_->view()->endEditing(true);
  settle();
  // The whole frame is compared, so a change in height left behind by the keyboard would fail too.
  EXPECT_EQ(form_->view()->frame(), rest);
}

TEST_F(RVEditInfoCtrTest, TheFilledFormWithPhotos) {
  fillAll();
  // A second shop photo in another colour, so that the screenshot shows filled and empty slots
  // together.
  pickPicture(form_->shopPhoto1(), picture(ui::Color::fromRGB(240, 160, 40)));
  form_->mainScroll()->setContentOffset({0, 300});
  settle();
  // The title joins the chosen kinds of business with a space, here cars and car insurance.
  EXPECT_EQ(form_->productBt()->titleForState(ui::ControlState::kNormal), "汽车 车险");
  EXPECT_EQ(form_->area()->titleForState(ui::ControlState::kNormal), "上海");
  shot("edit-info-filled");
}

}  // namespace
}  // namespace account::test
