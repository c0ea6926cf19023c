/*
 * Checks the helpers that need a live screen: alerts, a bar button, the image pickers and a
 * table's blank footer. Tests that need a screen first call show(), which puts a root controller
 * in a key window and builds the driver on that window; the helper then runs, and the driver or
 * the root tells what came up. A root that implements the alert delegate records the titles
 * pressed, while a plain root covers the case without a delegate. The picker tests run once for
 * the camera and once for the photo library.
 */
#include "AppCore/AppUtils.hpp"
#include "AppCore/NormalToolKit.hpp"
#include "Platform/ui/AlertView.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImagePicker.hpp"
#include "Platform/ui/TableView.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Platform/ui/Window.hpp"
#include "tests/AppCore/AppCoreFixture.hpp"
#include "tests/support/AppDriver.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace appcore::test {
namespace {

/// A root screen that listens to alerts and pickers, as the screens calling these do.
class ListeningCtr : public ui::ViewController, public ui::AlertViewDelegate, public ui::ImagePickerDelegate {
 public:
  static std::shared_ptr<ListeningCtr> create() { return std::shared_ptr<ListeningCtr>(new ListeningCtr); }
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override {
    // Keeps the title rather than the index, so a test compares what the user would read on the
    // button.
    clicked.push_back(alert.buttonTitleAtIndex(index));
  }
  std::vector<std::string> clicked;

 private:
  ListeningCtr() = default;
};

class AppUtilsScreensTest : public AppCoreTest {
 protected:
  ~AppUtilsScreensTest() override {}

  // Must run before a helper that raises an alert or picker, since driver_ is null until then. The
  // fixture keeps the window alive for the rest of the test.
  void show(std::shared_ptr<ui::ViewController> root) {
    window_ = ui::Window::create();
    window_->setRootViewController(std::move(root));
    window_->makeKeyAndVisible();
    driver_ = std::make_unique<ui::test::AppDriver>(window_);
    driver_->settle();
  }

  std::shared_ptr<ui::Window> window_;
  std::unique_ptr<ui::test::AppDriver> driver_;
};

TEST_F(AppUtilsScreensTest, OneBlankViewHidesTheEmptyRowLines) {
  auto table = ui::TableView::create(ui::Rect(0, 0, 320, 400));
  AppUtils::setExtraCellLineHidden(table);
  auto blank = table->tableFooterView();
  ASSERT_TRUE(blank);
  EXPECT_EQ(table->tableHeaderView(), blank) << "the same view serves as header and footer";
  EXPECT_EQ(blank->frame(), ui::Rect());
  EXPECT_TRUE(blank->backgroundColor().isClear());
  // A null table must be tolerated; the check is simply that the call returns.
  AppUtils::setExtraCellLineHidden(nullptr);
}

TEST_F(AppUtilsScreensTest, AlertTellsTheRootScreenWhenItListens) {
  auto root = ListeningCtr::create();
  show(root);
  AppUtils::showAlert("提示", "已保存", "知道了");
  auto alert = driver_->topAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "提示");
  EXPECT_EQ(alert->message(), "已保存");
  EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"知道了"});
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  EXPECT_TRUE(driver_->pressAlertButton("知道了"));
  // Comparing the whole vector also proves that the press was reported exactly once.
  EXPECT_EQ(root->clicked, std::vector<std::string>{"知道了"});
}

TEST_F(AppUtilsScreensTest, AlertWithoutAListeningRootOrACancelTitle) {
  show(ui::ViewController::create());
  AppUtils::showAlert("提示", "plain root", "好");
  auto alert = driver_->topAlert();
  ASSERT_TRUE(alert);
  // A plain view controller is no alert delegate, so the alert gets none, yet its button can still
  // be pressed.
  EXPECT_FALSE(alert->delegate());
  EXPECT_TRUE(driver_->pressAlertButton("好"));

  // Without a cancel title the alert still appears, but with zero buttons. That count also tells
  // it from the previous alert, which had one.
  AppUtils::showAlert("提示", "no button", std::nullopt);
  ASSERT_TRUE(driver_->topAlert());
  EXPECT_EQ(driver_->topAlert()->numberOfButtons(), 0);
}

TEST_F(AppUtilsScreensTest, ToolKitAlertAndBarButton) {
  show(ui::ViewController::create());
  NormalToolKit::showAlertViewWithMessage("请输入手机号");
  auto alert = driver_->topAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "温馨提示");
  EXPECT_EQ(alert->message(), "请输入手机号");
  EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
  EXPECT_TRUE(driver_->pressAlertButton("确定"));

  // The fixture provides no images under these names; the button must still come out with its
  // title, and the size {60, 30} must become a frame at the origin.
  auto item = NormalToolKit::GetBarButtonItemWithText("保存", "missing_nor", "missing_sel", {60, 30});
  // The cast gives null for any other kind of view, so the assertion below checks the type as well
  // as the presence.
  auto button = std::dynamic_pointer_cast<ui::Button>(item->customView());
  ASSERT_TRUE(button);
  EXPECT_EQ(button->frame(), (ui::Rect{0, 0, 60, 30}));
  EXPECT_EQ(button->titleForState(ui::ControlState::kNormal), "保存");
}

// useCamera selects which helper is called, and source is the type its picker must report.
struct PickerCase {
  const char* name;
  bool useCamera;
  ui::ImagePickerSourceType source;
};

class PickerTest : public AppUtilsScreensTest, public testing::WithParamInterface<PickerCase> {};

TEST_P(PickerTest, TheScreenPresentsAPickerItListensTo) {
  auto root = ListeningCtr::create();
  show(root);
  if (GetParam().useCamera) {
    AppUtils::selectImageFromCamera(root);
  } else {
    AppUtils::selectImageFromPhotoLibrary(root);
  }
  auto picker = std::dynamic_pointer_cast<ui::ImagePicker>(root->presentedViewController());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->sourceType(), GetParam().source);
  // The root is converted to its delegate base, so both sides of the comparison are pointers to
  // the same interface.
  EXPECT_EQ(picker->delegate(), std::static_pointer_cast<ui::ImagePickerDelegate>(root));
  EXPECT_TRUE(root->lastPresentationAnimated());
}

TEST_P(PickerTest, ASourceTheDeviceLacksPresentsNothing) {
  auto root = ListeningCtr::create();
  show(root);
  // Availability is set on the class, not on one picker, and has to be switched off before the
  // helper runs.
  ui::ImagePicker::setSourceTypeAvailable(GetParam().source, false);
  if (GetParam().useCamera) {
    AppUtils::selectImageFromCamera(root);
  } else {
    AppUtils::selectImageFromPhotoLibrary(root);
  }
  EXPECT_FALSE(root->presentedViewController());
}

// The name becomes the last part of the test's name, so it must be unique in the list and hold
// nothing but letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Sources, PickerTest,
                         testing::Values(PickerCase{"Camera", true, ui::ImagePickerSourceType::camera},
                                         PickerCase{"Library", false, ui::ImagePickerSourceType::photoLibrary}),
                         [](const testing::TestParamInfo<PickerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace appcore::test
