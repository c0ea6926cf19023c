#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/kit/ChoiceSheet.hpp"
#include "Platform/ui/ImagePicker.hpp"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class ScrollView;
class TextField;
class TextView;
}  // namespace ui

/// The merchant information form, in a navigation controller of its own as the window's
/// root (openers().editInfo): shop name, person in charge, phone, introduction, business
/// content (the picker it pushes), area (the city list), address, up to three
/// shop photos and the business licence. Submitting uploads the photos, sends the
/// information with their ids for review and shows the main screen. It also logs out or
/// skips to the main screen. Nothing is stored on the device. Main thread only.
class RVEditInfoCtr : public BaseController, public ui::ImagePickerDelegate, public ui::ChoiceSheetDelegate {
 public:
  static constexpr double kContentHeight = 1475;
  static constexpr double kUploadSpinnerSeconds = 60;
  static constexpr double kMainScreenDelay = 1;
  static constexpr double kFormTop = 64;

  static std::shared_ptr<RVEditInfoCtr> create();

  static constexpr base::ClassInfo kClass{"RVEditInfoCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  void clickTap();
  // The city list (returning a city); its pick sets cityId and the area's title.
  void clickArea(const std::shared_ptr<ui::Button>& sender);
  // The business-content picker, pushed on the form's navigation controller.
  void sellContentClick(const std::shared_ptr<ui::Button>& sender);
  // The choice of a picture's source for a photo button.
  void clickPhoto(const std::shared_ptr<ui::Button>& sender);
  void takePicker(ui::ImagePickerSourceType source);
  // The nine checks in order; the first that fails shows its toast (and focuses its field).
  bool checkData();
  // Checks, uploads the pictures, then sends the information.
  void clickConfirm(const std::shared_ptr<ui::Button>& sender);
  void logout(const std::shared_ptr<ui::Button>& sender);
  // To the main screen at once; nothing is sent.
  void clickJump(const std::shared_ptr<ui::Button>& sender);
  void gotoRootViewCtr();

  // Back to y 64 once the keyboard has gone (not while focus moves between fields).
  void textFieldDidEndEditing(ui::TextField& field) override;
  // Choice sheet: 0 "相册", 1 "拍照", 2 "取消".
  void clickedButtonAtIndex(ui::ChoiceSheet& sheet, long index) override;
  void didFinishPickingMediaWithInfo(ui::ImagePicker& picker, const ui::ImagePickerMedia& media) override;
  void imagePickerControllerDidCancel(ui::ImagePicker& picker) override;

  // Outlets.
  const std::shared_ptr<ui::ScrollView>& mainScroll() const { return mainScroll_; }
  const std::shared_ptr<ui::TextField>& shopName() const { return shopName_; }
  const std::shared_ptr<ui::TextField>& peopleName() const { return peopleName_; }
  const std::shared_ptr<ui::TextField>& productPhone() const { return productPhone_; }
  const std::shared_ptr<ui::TextView>& introuduce() const { return introuduce_; }
  const std::shared_ptr<ui::Button>& productBt() const { return productBt_; }
  const std::shared_ptr<ui::Button>& area() const { return area_; }
  const std::shared_ptr<ui::TextField>& address() const { return address_; }
  const std::shared_ptr<ui::Button>& shopPhoto1() const { return shopPhoto1_; }
  const std::shared_ptr<ui::Button>& shopPhoto2() const { return shopPhoto2_; }
  const std::shared_ptr<ui::Button>& shopPhoto3() const { return shopPhoto3_; }
  const std::shared_ptr<ui::Button>& passport() const { return passport_; }
  const std::shared_ptr<ui::Button>& confirm() const { return confirm_; }
  const std::shared_ptr<ui::Button>& logoutBt() const { return logoutBt_; }
  const std::shared_ptr<ui::Button>& jumpBt() const { return jumpBt_; }

  const base::Value& cityId() const { return cityId_; }
  // Missing until the picker hands content back.
  const base::Value& sellDict() const { return sellDict_; }
  const std::shared_ptr<ui::Button>& currentCardBtn() const { return currentCardBtn_; }

 protected:
  RVEditInfoCtr();

 private:
  void submitted(const base::Value& reply);
  // What the storyboard lays out: labels, fields and buttons in the scroll view.
  void buildForm();
  void styleForm();
  void contentChosen(const base::Value& content);
  // After the upload: the ids, or nothing when the reply lacks one for any picture.
  void submit(const base::Value& uploadReply, size_t pictureCount);

  std::shared_ptr<ui::ScrollView> mainScroll_;
  std::shared_ptr<ui::TextField> shopName_;
  std::shared_ptr<ui::TextField> peopleName_;
  std::shared_ptr<ui::TextField> productPhone_;
  std::shared_ptr<ui::TextView> introuduce_;
  std::shared_ptr<ui::Button> productBt_;
  std::shared_ptr<ui::Button> area_;
  std::shared_ptr<ui::TextField> address_;
  std::shared_ptr<ui::Button> shopPhoto1_;
  std::shared_ptr<ui::Button> shopPhoto2_;
  std::shared_ptr<ui::Button> shopPhoto3_;
  std::shared_ptr<ui::Button> passport_;
  std::shared_ptr<ui::Button> confirm_;
  std::shared_ptr<ui::Button> logoutBt_;
  std::shared_ptr<ui::Button> jumpBt_;

  base::Value cityId_;
  base::Value sellDict_;
  std::shared_ptr<ui::Button> currentCardBtn_;
};
