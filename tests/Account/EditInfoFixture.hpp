#pragma once

#include "Account/RVEditInfoCtr.hpp"
#include "Account/RVNewProductContentCtr.hpp"
#include "Account/RVSellProductTypeCtr.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImagePicker.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/TableView.hpp"
#include "Platform/ui/TextField.hpp"
#include "Platform/ui/TextView.hpp"
#include "tests/Account/MineTabFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace account::test {

/// The merchant form as the app shows it (in its navigation controller as the window's root)
/// for a signed-in user, with a stand-in city list that records its block.
class EditInfoTest : public MineTabTest {
 protected:
  EditInfoTest() {
    openers().editInfo = [] { return ui::NavigationController::create(RVEditInfoCtr::create()); };
    SessionStore::current().setCity("长沙", "430100");
    openers().cityPicker = [this](const base::Value& cityName, Openers::CityPicked picked) {
      cityListName_ = cityName;
      cityPicked_ = std::move(picked);
      return BaseController::create();
    };
    appDelegate_->showEditInFor();
    env_.runUntilIdle();
    editNav_ = std::dynamic_pointer_cast<ui::NavigationController>(window_->rootViewController());
    form_ = editNav_ ? std::dynamic_pointer_cast<RVEditInfoCtr>(editNav_->topViewController()) : nullptr;
  }

  // The brand list as the sandbox answers it.
  static base::Value brands(std::initializer_list<std::pair<const char*, const char*>> idAndName) {
    base::Value list = base::Value::array();
    for (const auto& [id, name] : idAndName) {
      list.append(base::Value::dictionary({{"brandid", id}, {"brandname", name}, {"seleted", "0"}}));
    }
    return list;
  }

  std::shared_ptr<RVNewProductContentCtr> picker() const {
    return std::dynamic_pointer_cast<RVNewProductContentCtr>(editNav_->topViewController());
  }
  std::shared_ptr<RVSellProductTypeCtr> chooser() const {
    return std::dynamic_pointer_cast<RVSellProductTypeCtr>(editNav_->topViewController());
  }
  void settle() { env_.fastForwardBy(1); }

  // From the form: opens the picker through the segue.
  void openPicker() {
    form_->productBt()->sendActionsForControlEvents(ui::ControlEvent::kTouchUpInside);
    settle();
    ASSERT_TRUE(picker());
  }
  // From the picker: the brand chooser answered with `list`, then a tap on row `row` of
  // section `section`; back on the picker afterwards.
  void chooseBrand(const base::Value& list, int section, int row) {
    auto shown = picker();
    ASSERT_TRUE(shown);
    shown->didSelectRowAtIndexPath(*shown->tableView(), ui::IndexPath{0, 0});
    settle();
    ASSERT_TRUE(chooser());
    replyOk(pending("getBrandList"), list);
    chooser()->didSelectRowAtIndexPath(*chooser()->tableView(), ui::IndexPath{section, row});
    settle();
    ASSERT_EQ(picker(), shown);
  }
  void tapPickerRow(int section, int row) {
    picker()->didSelectRowAtIndexPath(*picker()->tableView(), ui::IndexPath{section, row});
  }
  void finishPicker() {
    ASSERT_TRUE(driver().tapBarButton("完成"));
    settle();
  }

  // A picture of one colour picked for the button through "相册".
  void pickPicture(const std::shared_ptr<ui::Button>& button, const ui::ImagePtr& picture) {
    button->sendActionsForControlEvents(ui::ControlEvent::kTouchUpInside);
    ASSERT_TRUE(driver().pressAlertButton("相册"));
    auto shown = std::dynamic_pointer_cast<ui::ImagePicker>(editNav_->presentedViewController());
    ASSERT_TRUE(shown);
    shown->pickImageForTesting(picture);
    settle();
  }
  static ui::ImagePtr picture(const ui::Color& color) { return ui::Image::withColor(color, {60, 60}); }

  // Every text and chooser filled (the area through the stand-in city list); pictures
  // and business content left to the test.
  void fillTexts() {
    form_->shopName()->setText("路骁汽车服务");
    form_->peopleName()->setText("王师傅");
    form_->productPhone()->setText("13800000003");
    form_->introuduce()->setText("专营大众、奥迪");
    form_->address()->setText("浦东新区张江路1号");
    form_->area()->sendActionsForControlEvents(ui::ControlEvent::kTouchUpInside);
    settle();
    ASSERT_TRUE(cityPicked_);
    cityPicked_(base::Value("上海"), base::Value("2"));
    editNav_->popViewControllerAnimated(/*animated=*/false);
    settle();
  }

  std::shared_ptr<ui::NavigationController> editNav_;
  std::shared_ptr<RVEditInfoCtr> form_;
  base::Value cityListName_;
  Openers::CityPicked cityPicked_;
};

}  // namespace account::test
