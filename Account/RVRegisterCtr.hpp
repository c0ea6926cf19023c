#pragma once

#include "Account/CodeCountdown.hpp"
#include "AppCore/BaseController.hpp"

#include <memory>
#include <string>

namespace ui {
class Button;
class TextField;
class View;
}  // namespace ui

/// The registration screen: a mobile number, a nickname and a password, an SMS code
/// asked for with "免费获取" (the button then counts down), an optional invitation code
/// and the terms box. A registration is followed by a login with the same number and
/// password and the session start (SessionStart::registration).
class RVRegisterCtr : public BaseController {
 public:
  static std::shared_ptr<RVRegisterCtr> create();

  static constexpr base::ClassInfo kClass{"RVRegisterCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;

  // ---- actions
  // The code request of type "1"; a refused number is not sent.
  void clickGetCode();
  // Shows or hides the invitation-code row; the rows below follow.
  void clickInviteCode(const std::shared_ptr<ui::Button>& sender);
  void chooseBtnClick(const std::shared_ptr<ui::Button>& sender);
  void clickAgreement();  // the terms page does not exist yet
  void regist(const std::shared_ptr<ui::Button>& sender);

  // The input checks, in order; the first failure shows its alert and answers false.
  bool checkData();
  // The registered-city step of the session start.
  void getCityHandle();

  const std::shared_ptr<ui::TextField>& phoneTextField() const { return phoneTextField_; }
  const std::shared_ptr<ui::TextField>& nameTextField() const { return nameTextField_; }
  const std::shared_ptr<ui::TextField>& pwdTextField() const { return pwdTextField_; }
  const std::shared_ptr<ui::TextField>& verificationCodeTextField() const { return verificationCodeTextField_; }
  const std::shared_ptr<ui::TextField>& invitacodeTextField() const { return invitacodeTextField_; }
  const std::shared_ptr<ui::Button>& getCodeBt() const { return getCodeBt_; }
  const std::shared_ptr<ui::Button>& hasInviteBt() const { return hasInviteBt_; }
  const std::shared_ptr<ui::View>& whiteBg() const { return whiteBg_; }
  const std::shared_ptr<ui::Button>& agreementBtn() const { return agreementBtn_; }
  const std::shared_ptr<ui::Button>& agreementBtt() const { return agreementBtt_; }
  const std::shared_ptr<ui::Button>& signUpBtn() const { return signUpBtn_; }
  CodeCountdown& countdown() { return *countdown_; }

 protected:
  RVRegisterCtr();

 private:
  void UIInit();

  std::shared_ptr<ui::TextField> phoneTextField_;
  std::shared_ptr<ui::TextField> nameTextField_;
  std::shared_ptr<ui::TextField> pwdTextField_;
  std::shared_ptr<ui::TextField> verificationCodeTextField_;
  std::shared_ptr<ui::TextField> invitacodeTextField_;
  std::shared_ptr<ui::Button> getCodeBt_;
  std::shared_ptr<ui::Button> hasInviteBt_;
  std::shared_ptr<ui::View> whiteBg_;
  std::shared_ptr<ui::Button> agreementBtn_;
  std::shared_ptr<ui::Button> agreementBtt_;
  std::shared_ptr<ui::Button> signUpBtn_;
  std::unique_ptr<CodeCountdown> countdown_;
};
