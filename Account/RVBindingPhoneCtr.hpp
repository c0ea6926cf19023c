#pragma once

#include "Account/CodeCountdown.hpp"
#include "AppCore/BaseController.hpp"

#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
class TextField;
}  // namespace ui

/// Binds a mobile number to an account that has none (a social account): the number, a
/// password for the account and an SMS code. On success the chat service is signed in
/// with the number and the password digest, the number becomes the stored "username"
/// and the screen pops itself 1 s later; the action that opened it is not resumed.
/// Opened only by Binding::isGotoBinding. Its views come from the interface file
/// "RVBindingPhoneCtr".
class RVBindingPhoneCtr : public BaseController {
 public:
  static constexpr const char* kFirstCodeTitle = "获取验证码";
  static constexpr const char* kEndCodeTitle = "重新获取";

  static std::shared_ptr<RVBindingPhoneCtr> create();

  static constexpr base::ClassInfo kClass{"RVBindingPhoneCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void loadView() override;
  void viewDidLoad() override;

  // ---- actions
  void getCode(const std::shared_ptr<ui::Button>& sender);
  void clickGetCode();
  void confirm(const std::shared_ptr<ui::Button>& sender);
  void popToParent();

  // The input checks in order (number, password too short, too long, code); the first
  // failure shows its alert and answers false.
  bool checkData();

  // ---- outlets
  const std::shared_ptr<ui::TextField>& phoneNm() const { return phoneNm_; }
  const std::shared_ptr<ui::TextField>& pwd() const { return pwd_; }
  const std::shared_ptr<ui::TextField>& code() const { return code_; }
  const std::shared_ptr<ui::Button>& codeTime() const { return codeTime_; }
  const std::shared_ptr<ui::Label>& getCodeLabel() const { return getCodeLabel_; }
  const std::shared_ptr<ui::Button>& confirmBt() const { return confirmBt_; }
  CodeCountdown& countdown() { return *countdown_; }

 protected:
  RVBindingPhoneCtr();

 private:
  class InterfaceFile;

  std::shared_ptr<ui::TextField> phoneNm_;
  std::shared_ptr<ui::TextField> pwd_;
  std::shared_ptr<ui::TextField> code_;
  std::shared_ptr<ui::Button> codeTime_;
  std::shared_ptr<ui::Label> getCodeLabel_;
  std::shared_ptr<ui::Button> confirmBt_;
  std::unique_ptr<CodeCountdown> countdown_;
};
