#pragma once

#include "AppCore/BaseController.hpp"

#include <memory>

namespace ui {
class TextField;
}  // namespace ui

/// Changes the nickname: 1–10 UTF-16 units, sent exactly as typed (spaces too). On the
/// server's success the nickname is stored and the screen closes itself 1 s later.
class EditItemVC : public BaseController {
 public:
  static constexpr int kMaxLength = 10;

  static std::shared_ptr<EditItemVC> create();

  static constexpr base::ClassInfo kClass{"EditItemVC", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;

  // A refusal toasts, focuses the field and answers false.
  bool checkData();
  void submit();
  void popToParentCtr();

  const std::shared_ptr<ui::TextField>& nickNameTextField() const { return nickNameTextField_; }

 protected:
  EditItemVC();

 private:
  std::shared_ptr<ui::TextField> nickNameTextField_;
};
