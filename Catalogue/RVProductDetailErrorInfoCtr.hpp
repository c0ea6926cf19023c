#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/Button.hpp"
#include "Widgets/UIPlaceHolderTextView.hpp"

#include <memory>

/// The free-text report of wrong dealer information ("其他" in the product detail's
/// report sheet). The text is sent as
/// typed (untrimmed, unlimited); after the server accepts it the screen closes itself
/// 1 s later, if it is still on top then.
class RVProductDetailErrorInfoCtr : public BaseController {
 public:
  static constexpr const char* kPlaceholder = "请输入错误信息或修改意见（500字以内）";
  static constexpr double kCloseDelaySeconds = 1.0;

  static std::shared_ptr<RVProductDetailErrorInfoCtr> create();

  static constexpr base::ClassInfo kClass{"RVProductDetailErrorInfoCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void setDistributorId(base::Value distributorId) { distributorId_ = std::move(distributorId); }
  const base::Value& distributorId() const { return distributorId_; }

  void viewDidLoad() override;
  // Send: "请填写错误信息" for an empty text; otherwise "上传中" and the report. A failure
  // only takes the spinner away; the user may send again.
  void postError();
  void popToParent();

  const std::shared_ptr<UIPlaceHolderTextView>& errorContentTextView() const { return errorContentTextView_; }
  const std::shared_ptr<ui::Button>& sendButton() const { return sendButton_; }

 protected:
  RVProductDetailErrorInfoCtr() = default;

 private:
  void posted(const base::Value& reply);
  base::Value distributorId_;
  std::shared_ptr<UIPlaceHolderTextView> errorContentTextView_;
  std::shared_ptr<ui::Button> sendButton_;
};
