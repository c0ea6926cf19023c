#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"

#include <memory>

namespace ui {
class Button;
}  // namespace ui

/// The first registration of a QQ, WeChat or Weibo account the server does not know:
/// with the terms box ticked it registers the account (no requirement, no brand), then
/// logs it in without a chat sign-in and runs the registered-city step. Its views come
/// from the interface file "ThirdPartRegisterCtr".
class ThirdPartRegisterCtr : public BaseController {
 public:
  // `information` (an RVThirdPartAccount): {"openid", "nickname"} of the platform account.
  static std::shared_ptr<ThirdPartRegisterCtr> initWithInfor(base::Value information);

  static constexpr base::ClassInfo kClass{"ThirdPartRegisterCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void loadView() override;
  void viewDidLoad() override;

  // ---- actions
  void agree(const std::shared_ptr<ui::Button>& sender);
  void registerAccount(const std::shared_ptr<ui::Button>& sender);  // "register:"

  // YES when the terms box is ticked; otherwise the alert "请同意服务事项".
  bool checkData();
  // The registered-city step; a refusal with status -1 opens the city list, no toast.
  void getCityHandle();

  const base::Value& information() const { return information_; }
  const std::shared_ptr<ui::Button>& agreeBtn() const { return agreeBtn_; }

 protected:
  explicit ThirdPartRegisterCtr(base::Value information);

 private:
  class InterfaceFile;

  base::Value information_;
  std::shared_ptr<ui::Button> agreeBtn_;
};
