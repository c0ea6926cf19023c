#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/kit/PhotoViewer.hpp"
#include "Platform/ui/ActionSheet.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/GestureRecognizer.hpp"
#include "Platform/ui/ImagePicker.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/TextView.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

/// Writing a car-mate talk: the text, the brand (a concrete one must be chosen on the
/// brand and need chooser, which may also change the need), up to six photos from the
/// camera or the album, and a toggle that posts a notice to WeChat moments afterwards.
/// "发布" uploads the photos, then sends the talk; once published the opener's block
/// runs and the screen pops (after the share, 1 s later, when the toggle is on).
/// One press publishes once: further presses do nothing until the request fails (the
/// form stays to be sent again). Leaving without publishing runs nothing. Main thread only.
class RVPublishCarMateTalkCtr : public BaseController,
                                public ui::TextViewDelegate,
                                public ui::ActionSheetDelegate,
                                public ui::ImagePickerDelegate,
                                public ui::PhotoViewerDelegate,
                                public ui::GestureRecognizerDelegate {
 public:
  using Block = std::function<void()>;

  static constexpr size_t kMaxPhotos = 6;
  static constexpr unsigned long kNeedAny = 3;
  static constexpr const char* kNoBrand = "-1";
  static constexpr double kPublishSpinnerSeconds = 60;
  static constexpr double kAfterPublishSeconds = 1;
  static constexpr const char* kShareTitle = "路骁会分享";
  static constexpr const char* kShareLink = "http://www.velotrix.cn/";

  static std::shared_ptr<RVPublishCarMateTalkCtr> initWithBlock(Block block);

  static constexpr base::ClassInfo kClass{"RVPublishCarMateTalkCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  unsigned long reqType() const { return reqType_; }
  const std::string& brandId() const { return brandId_; }
  // The photos as JPEG data, in the order they were added.
  const std::vector<std::string>& photoArray() const { return photoArray_; }
  const std::shared_ptr<ui::ScrollView>& mainScroll() const { return mainScroll_; }
  const std::shared_ptr<ui::TextView>& content() const { return content_; }
  const std::shared_ptr<ui::Label>& contentPromt() const { return contentPromt_; }
  const std::shared_ptr<ui::Button>& selectBt() const { return selectBt_; }
  const std::shared_ptr<ui::Button>& shareBt() const { return shareBt_; }
  const std::shared_ptr<ui::View>& photoView() const { return photoView_; }

  void viewDidLoad() override;

  void clickSelectBrand();
  void clickPhoto();
  void clickTake();
  void clickPicture();
  void clickShare();
  void clickScroll();
  void clickPublish();
  void tapPhoto(const std::shared_ptr<ui::GestureRecognizer>& sender);

  void clickedButtonAtIndex(ui::ActionSheet& sheet, long index) override;
  void didFinishPickingMediaWithInfo(ui::ImagePicker& picker, const ui::ImagePickerMedia& media) override;
  void imagePickerControllerDidCancel(ui::ImagePicker& picker) override;
  void textViewDidBeginEditing(ui::TextView& textView) override;
  bool textViewShouldEndEditing(ui::TextView& textView) override;
  void textViewDidEndEditing(ui::TextView& textView) override;
  void photoBrowserDeleteWithIndex(ui::PhotoViewer& viewer, long index) override;
  // The scroll view's tap that ends editing leaves touches on the text alone, so a tap
  // there starts typing.
  bool shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

 protected:
  explicit RVPublishCarMateTalkCtr(Block block);

 private:
  void published(const base::Value& reply);
  void UIInit();
  void takePicker(ui::ImagePickerSourceType source);
  bool refuseSeventhPhoto();
  void updateUI();
  bool checkData();
  void publish(const base::Value& imageIds);
  void successHandle();
  void popToParentCtr(bool flag);

  Block fBlock_;
  unsigned long reqType_ = kNeedAny;
  std::string brandId_ = kNoBrand;
  std::vector<std::string> photoArray_;
  std::shared_ptr<ui::ScrollView> mainScroll_;
  std::shared_ptr<ui::TextView> content_;
  std::shared_ptr<ui::Label> contentPromt_;
  std::shared_ptr<ui::Button> selectBt_;
  std::shared_ptr<ui::Button> shareBt_;
  std::shared_ptr<ui::View> photoView_;
  bool sending_ = false;  // from a press that passed the checks until a failure; kept once published
};
