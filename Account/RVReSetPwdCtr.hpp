#pragma once

#include "AppCore/BaseController.hpp"

#include <memory>
#include <string>

namespace ui {
class TextField;
}  // namespace ui

/// Password recovery, step 2: the new password twice; the server checks the code of
/// step 1 with it. On success it says so and returns to the first screen of its
/// navigation stack a second later. Logs nobody in.
class RVReSetPwdCtr : public BaseController {
 public:
  static constexpr double kPopDelaySeconds = 1;

  static std::shared_ptr<RVReSetPwdCtr> create();

  static constexpr base::ClassInfo kClass{"RVReSetPwdCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;

  // The number and the code of step 1, set before the push.
  const std::string& username() const { return username_; }
  void setUsername(std::string username) { username_ = std::move(username); }
  const std::string& verifycode() const { return verifycode_; }
  void setVerifycode(std::string code) { verifycode_ = std::move(code); }

  bool checkData();
  void sureBtnClick();
  void popToHomeCtr();

  const std::shared_ptr<ui::TextField>& pwdField() const { return pwdField_; }
  const std::shared_ptr<ui::TextField>& rePwdField() const { return rePwdField_; }

 protected:
  RVReSetPwdCtr();

 private:
  void reset(const base::Value& reply);
  void UIInit();

  std::string username_;
  std::string verifycode_;
  std::shared_ptr<ui::TextField> pwdField_;
  std::shared_ptr<ui::TextField> rePwdField_;
};
