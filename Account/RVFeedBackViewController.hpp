#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/ui/TextView.hpp"

#include <memory>

class UIPlaceHolderTextView;

namespace ui {
class Button;
}  // namespace ui

/// The feedback form: a text sent to the product server exactly as typed; the form
/// closes itself 1 s after the server took it.
class RVFeedBackViewController : public BaseController, public ui::TextViewDelegate {
 public:
  static constexpr double kPopDelay = 1;

  static std::shared_ptr<RVFeedBackViewController> create();

  static constexpr base::ClassInfo kClass{"RVFeedBackViewController", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;

  // Refuses an empty text with "内容不能为空"; otherwise sends it under "请稍候..".
  void qureyPromt(const std::shared_ptr<ui::Button>& sender);
  void popToParent();

  const std::shared_ptr<UIPlaceHolderTextView>& placeHolderTextView() const { return placeHolderTextView_; }

 protected:
  RVFeedBackViewController();

 private:
  void sent(const base::Value& reply);
  void initUI();

  std::shared_ptr<UIPlaceHolderTextView> placeHolderTextView_;
};
