#pragma once

#include "Account/CodeCountdown.hpp"
#include "AppCore/BaseController.hpp"

#include <memory>
#include <string>

namespace ui {
class Button;
class TextField;
}  // namespace ui

/// Password recovery, step 1: the mobile number and an SMS code of type "2" (the code
/// button counts down), then "下一步" opens step 2 (RVReSetPwdCtr) with both. The code
/// is checked by the server only with the new password.
class RVforgetPwd : public BaseController {
 public:
  static std::shared_ptr<RVforgetPwd> create();

  static constexpr base::ClassInfo kClass{"RVforgetPwd", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;

  // ---- actions
  // The code request; a refused number is not sent. The terms box is not asked here.
  void clickGetCode();
  void chooseBtnClick(const std::shared_ptr<ui::Button>& sender);
  void clickAgreement();  // the terms page does not exist yet
  void nextBtnClick();
  void backBtnClick();

  bool checkData();

  const std::shared_ptr<ui::TextField>& phoneTextField() const { return phoneTextField_; }
  const std::shared_ptr<ui::TextField>& verificationCodeTextField() const { return verificationCodeTextField_; }
  const std::shared_ptr<ui::Button>& getCodeBt() const { return getCodeBt_; }
  const std::shared_ptr<ui::Button>& agreementBtn() const { return agreementBtn_; }
  CodeCountdown& countdown() { return *countdown_; }

 protected:
  RVforgetPwd();

 private:
  void UIInit();

  std::shared_ptr<ui::TextField> phoneTextField_;
  std::shared_ptr<ui::TextField> verificationCodeTextField_;
  std::shared_ptr<ui::Button> getCodeBt_;
  std::shared_ptr<ui::Button> agreementBtn_;
  std::unique_ptr<CodeCountdown> countdown_;
};
