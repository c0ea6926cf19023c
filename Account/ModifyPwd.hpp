#pragma once

#include "AppCore/BaseController.hpp"

#include <memory>

namespace ui {
class TextField;
}  // namespace ui

/// Changes the login password: the old one and the new one twice, each 6–16 UTF-16
/// units. The passwords go to the server as typed; nothing is stored locally. On the
/// server's success the chat signs in again with the new password's digest (the server
/// gave it to the chat account), and the screen closes itself 1 s later.
class ModifyPwd : public BaseController {
 public:
  static constexpr int kMinLength = 6;
  static constexpr int kMaxLength = 16;

  static std::shared_ptr<ModifyPwd> create();

  static constexpr base::ClassInfo kClass{"ModifyPwd", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;

  // The checks in order; a refusal toasts, focuses its field and answers false.
  bool checkData();
  void submit();
  void popToParentCtr();
  // Send on the confirmation.
  void textFieldReturn(ui::TextField& field) override;

  const std::shared_ptr<ui::TextField>& oldPwdField() const { return oldPwdField_; }
  const std::shared_ptr<ui::TextField>& pwdField() const { return pwdField_; }
  const std::shared_ptr<ui::TextField>& confrimPwdField() const { return confrimPwdField_; }

 protected:
  ModifyPwd();

 private:
  void modified(const base::Value& reply);
  void initUI();

  std::shared_ptr<ui::TextField> oldPwdField_;
  std::shared_ptr<ui::TextField> pwdField_;
  std::shared_ptr<ui::TextField> confrimPwdField_;
};
