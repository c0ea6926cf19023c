#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/kit/ChoiceSheet.hpp"
#include "Platform/ui/ImagePicker.hpp"
#include "Platform/ui/TableView.hpp"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
}  // namespace ui

/// The mine tab's first screen, the user centre: a header with the profile's
/// background picture, avatar and nickname over a menu of my orders, settings, about
/// and feedback. A tap on the avatar or the background replaces that picture with one
/// from the album or the camera. The profile is fetched again on every appearance.
class RVMineCtr : public BaseController,
                  public ui::TableViewDataSource,
                  public ui::TableViewDelegate,
                  public ui::ImagePickerDelegate,
                  public ui::ChoiceSheetDelegate {
 public:
  static constexpr const char* kCellIdentifier = "AppointMentTableViewCell";
  static constexpr double kUploadSpinnerSeconds = 60;

  static std::shared_ptr<RVMineCtr> create();

  static constexpr base::ClassInfo kClass{"RVMineCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // The profile request under "请稍候"; the header shows what comes back.
  void loadData();
  // Open the choice of a picture source for the avatar / the background.
  void clickAvatar();
  void clickBg();
  // The picker on that source, or the alert "当前设备不支持拍摄功能" when the device has none.
  void takePicker(ui::ImagePickerSourceType source);
  // Never sent: the screen listens to no broadcast.
  void selectTypeCallback(const base::Value& info) { (void)info; }

  // Table.
  int numberOfSectionsInTableView(ui::TableView& tableView) override;
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  bool answersHeightForFooterInSection() const override { return true; }
  double heightForFooterInSection(ui::TableView& tableView, int section) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  // Choice sheet: 0 "相册", 1 "拍照", 2 "取消".
  void clickedButtonAtIndex(ui::ChoiceSheet& sheet, long index) override;
  // Picker.
  void didFinishPickingMediaWithInfo(ui::ImagePicker& picker, const ui::ImagePickerMedia& media) override;
  void imagePickerControllerDidCancel(ui::ImagePicker& picker) override;

  const std::shared_ptr<ui::TableView>& tabMine() const { return tabMine_; }
  const std::shared_ptr<ui::ImageView>& imgView() const { return imgView_; }
  const std::shared_ptr<ui::ImageView>& imgHead() const { return imgHead_; }
  const std::shared_ptr<ui::Label>& lblName() const { return lblName_; }
  const base::Value& arrData() const { return arrData_; }
  const std::shared_ptr<ui::ImageView>& currentImg() const { return currentImg_; }

 protected:
  RVMineCtr();

 private:
  void applyProfile(const base::Value& reply);
  void UIInit();
  void initData();
  void initHeadView();
  void showPictureChoice();
  // After the upload: makes the picture the avatar ("0") or the background ("1").
  void changePicture(const base::Value& uploadReply, const std::string& type, const ui::ImagePtr& picked);

  std::shared_ptr<ui::TableView> tabMine_;
  std::shared_ptr<ui::ImageView> imgView_;
  std::shared_ptr<ui::ImageView> imgHead_;
  std::shared_ptr<ui::Label> lblName_;
  base::Value arrData_;
  std::shared_ptr<ui::ImageView> currentImg_;
};
