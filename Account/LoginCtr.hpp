#pragma once

#include "AppCore/BaseController.hpp"

#include <memory>
#include <string>

namespace ui {
class Button;
class ImageView;
class ScrollView;
class View;
}  // namespace ui

/// The login screen: an account (a mobile number or an e-mail address) and a password
/// start a session (SessionStart); it also leads to registration and to password
/// recovery. Its views come from the interface file "LoginCtr". It hides the
/// navigation bar of its navigation controller while it is on top. The QQ, WeChat and
/// Weibo buttons are hidden at every layout pass; their actions (thridPartLogin) log in
/// with the platform's account, or open its first registration (ThirdPartRegisterCtr)
/// when the server does not know it.
class LoginCtr : public BaseController {
 public:
  static std::shared_ptr<LoginCtr> create();

  static constexpr base::ClassInfo kClass{"LoginCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void loadView() override;
  void viewDidLoad() override;
  // Places the social-login row, then hides it (every pass).
  void viewDidLayoutSubviews() override;
  // Hides the bar for a login screen about to show, shows it for any other.
  void willShowViewController(ui::NavigationController& navigation,
                              const std::shared_ptr<ui::ViewController>& controller, bool animated) override;

  // ---- actions
  void clickScroll();
  void back();
  void loginBtnClick(const std::shared_ptr<ui::Button>& sender);
  void registerClick(const std::shared_ptr<ui::Button>& sender);
  void forgetBtn(const std::shared_ptr<ui::Button>& sender);
  // Connected to the hidden social buttons: thridPartLogin with 1, 2 and 3. The screen
  // also answers the messages "qqLogin:", "weixinLogin:" and "weiboLogin:" with them.
  void qqLogin(const std::shared_ptr<ui::Button>& sender);
  void weixinLogin(const std::shared_ptr<ui::Button>& sender);
  void weiboLogin(const std::shared_ptr<ui::Button>& sender);
  // The social login: 1 QQ ("qq"), 3 Weibo ("sina"), any other WeChat ("wxsession", with
  // ComData::handoffs().weChat = login). The platform's authorisation, then
  // the server login with its user id as "openid"; an unknown openid (status -5) opens
  // the first registration.
  void thridPartLogin(unsigned choice);

  // The input checks, in order; the first failure shows its alert and answers false.
  bool checkData();
  // The registered-city step of the session start (SessionStart::getCityHandle).
  void getCityHandle();

  // ---- outlets
  const std::shared_ptr<ui::TextField>& phoneNm() const { return phoneNm_; }
  const std::shared_ptr<ui::TextField>& pwd() const { return pwd_; }
  const std::shared_ptr<ui::ImageView>& phoneNmbg() const { return phoneNmbg_; }
  const std::shared_ptr<ui::ImageView>& pwdBg() const { return pwdBg_; }
  const std::shared_ptr<ui::Button>& loginBt() const { return loginBt_; }
  const std::shared_ptr<ui::ScrollView>& mainscroll() const { return mainscroll_; }
  const std::shared_ptr<ui::Button>& qqBt() const { return qqBt_; }
  const std::shared_ptr<ui::Button>& qqLoginBt() const { return qqLoginBt_; }
  const std::shared_ptr<ui::Button>& weixinLoginBt() const { return weixinLoginBt_; }
  const std::shared_ptr<ui::Button>& weiboLoginBt() const { return weiboLoginBt_; }
  const std::shared_ptr<ui::ImageView>& thridImg() const { return thridImg_; }

 protected:
  LoginCtr();

 private:
  class InterfaceFile;
  void UIInit();

  // Outlets, set by the interface file. The file's root view holds them all; the screen
  // keeps them as the original kept its weak outlets alive through that view.
  std::shared_ptr<ui::TextField> phoneNm_;
  std::shared_ptr<ui::TextField> pwd_;
  std::shared_ptr<ui::ImageView> phoneNmbg_;
  std::shared_ptr<ui::ImageView> pwdBg_;
  std::shared_ptr<ui::Button> loginBt_;
  std::shared_ptr<ui::ScrollView> mainscroll_;
  std::shared_ptr<ui::Button> qqBt_;
  std::shared_ptr<ui::Button> qqLoginBt_;
  std::shared_ptr<ui::Button> weixinLoginBt_;
  std::shared_ptr<ui::Button> weiboLoginBt_;
  std::shared_ptr<ui::ImageView> thridImg_;
};
