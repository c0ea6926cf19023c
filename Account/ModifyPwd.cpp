/*
 * Checks three password fields, sends the change to the server and leaves the screen after a
 * success. submit drives it: checkData must pass, then the server's success first updates the
 * chat's password digest and after that reaches modified, which schedules the pop. The three
 * fields are created in initUI, so checkData and submit need viewDidLoad to have run.
 */
#include "Account/ModifyPwd.hpp"

#include "Account/AccountForm.hpp"
#include "Account/SessionStart.hpp"
#include "AppCore/ComData.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/ui/Action.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/TextField.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/UIButton+WQFramework.hpp"
#include "Widgets/UIColor+WQFramework.hpp"

#include <fmt/format.h>

namespace {

constexpr double kModifyPwdFieldHeight = 44;
constexpr double kModifyPwdPopDelay = 1.0;

// Both ends are inclusive: 6 and 16 units pass, 5 and 17 fail. A character outside the basic
// plane, such as most emoji, counts as two units, so three of them already reach 6.
bool modifyPwdLengthOk(const std::string& text) {
  const size_t length = base::utf16Length(text);
  return length >= ModifyPwd::kMinLength && length <= ModifyPwd::kMaxLength;
}

// The server has given the account's chat user the new password's digest, and refuses the
// old one: the chat's kept sign-in (the next launch's automatic login, a reconnect) takes
// the new one now, whatever comes of the chat's new sign-in with it. Without a chat account
// there is nothing to follow: the next login signs in with the new one.
void modifyPwdChatFollows(const std::string& digest) {
  if (auto chat = SessionStart::chatClient()) { chat->passwordChanged(digest); }
}

}  // namespace

std::shared_ptr<ModifyPwd> ModifyPwd::create() {
  // The constructor is protected, so std::make_shared could not call it; new is used from inside
  // the class instead.
  return std::shared_ptr<ModifyPwd>(new ModifyPwd());
}

ModifyPwd::ModifyPwd() = default;

void ModifyPwd::viewDidLoad() {
  BaseController::viewDidLoad();
  setTitle("修改登录密码");
  initUI();
}

void ModifyPwd::initUI() {
  const double w = view()->bounds().width();
  const ui::Color border = themeBorderColor().value_or(ui::Color::fromRGB(221, 221, 221));
  const double borderWidth = themeBorderWidth();
  view()->setBackgroundColor(WQFramework::themeBgColor());

  // Starting at -1 and being 2 wider than the view puts the left and right border lines, up to a
  // width of 1, outside the visible area, so just the top and bottom lines show.
  auto container = ui::View::create(ui::Rect(-1, 20, w + 2, 132));
  container->setBackgroundColor(ui::Color::white());
  container->setClipsToBounds(true);
  container->layer().setBorderColor(border);
  container->layer().setBorderWidth(borderWidth);
  view()->addSubview(container);

  struct FieldSpec {
    // Points at the screen's member, so the loop can store each new field where checkData and
    // submit read it.
    std::shared_ptr<ui::TextField>* field;
    const char* placeholder;
    ui::ReturnKeyType returnKey;
  };
  const FieldSpec specs[] = {{&oldPwdField_, "请输入原密码", ui::ReturnKeyType::next},
                             {&pwdField_, "请输入6-16位新密码", ui::ReturnKeyType::next},
                             {&confrimPwdField_, "再次输入新密码", ui::ReturnKeyType::send}};
  double y = 0;
  int tag = 1;
  for (const auto& spec : specs) {
    // The first field has no line above it. With a border width b, the fields start at 0, 44 + b
    // and 88 + 2b, and the lines lie at 44 and 88 + b.
    if (tag > 1) {
      auto separator = ui::View::create(ui::Rect(20, y, w, borderWidth));
      separator->setBackgroundColor(border);
      container->addSubview(separator);
      y += borderWidth;
    }
    auto field = ui::TextField::create(ui::Rect(20, y, w - 25, kModifyPwdFieldHeight));
    field->setContentVerticalAlignment(ui::ContentVerticalAlignment::center);
    field->setFont(ui::Font::system(14));
    field->setTextColor(ui::Color::black());
    field->setPlaceholder(spec.placeholder);
    field->setPlaceholderColor(ui::Color::systemGray());
    field->setClearButtonMode(ui::TextFieldViewMode::whileEditing);
    field->setSecureTextEntry(true);
    field->setDelegate(base::weakSelf(this));
    // Tags become 1, 2 and 3 from top to bottom; the separator test above relies on the increment
    // coming after it.
    field->setTag(tag++);
    field->setReturnKeyType(spec.returnKey);
    container->addSubview(field);
    *spec.field = field;
    y += kModifyPwdFieldHeight;
  }

  auto button = WQFramework::createWithSystemTheme(
      ui::Rect(15, container->frame().maxY() + 20, w - 30, 44), std::string("确定"),
      ui::makeTargetAction(base::weakSelf(this).lock(), "submit", &ModifyPwd::submit));
  view()->addSubview(button);
}

bool ModifyPwd::checkData() {
  // Returns false itself, so each check can report, move the focus and leave in one statement.
  auto refuse = [this](const std::string& message, const std::shared_ptr<ui::TextField>& field) {
    AlertUtils::showToastWithMessage(message, view());
    field->becomeFirstResponder();
    return false;
  };
  if (!modifyPwdLengthOk(oldPwdField_->text())) {
    return refuse(fmt::format("原密码长度为{}-{}位。", kMinLength, kMaxLength), oldPwdField_);
  }
  if (!modifyPwdLengthOk(pwdField_->text())) {
    return refuse(fmt::format("新密码长度为{}-{}位。", kMinLength, kMaxLength), pwdField_);
  }
  // Runs after the length checks, so two empty fields are refused for their length and do not
  // count as a match.
  if (confrimPwdField_->text() != pwdField_->text()) { return refuse("两次密码不一致", confrimPwdField_); }
  return true;
}

void ModifyPwd::submit() {
  if (!checkData()) { return; }
  AlertUtils::showToastWithMessage("密码修改中", view(), AlertUtils::kLoadingSeconds, /*beIndeter=*/true);
  auto [onReply, onFailure] = replyTo(this, &ModifyPwd::modified);
  // The chat follows the password that was sent, also when the screen has gone by the
  // time the server answers.
  SuccessBlock changed = [digest = AccountForm::passwordDigest(pwdField_->text()), onReply = onReply](
                             const std::shared_ptr<HttpRequest>& request, const base::Value& reply) {
    // Comes before onReply and touches no member of the screen: the digest was computed when the
    // request was made, so later edits to the field do not change it.
    modifyPwdChatFollows(digest);
    onReply(request, reply);
  };
  ComData::shareInstance()->modifyPwdWithOldPassWord(base::Value(oldPwdField_->text()), base::Value(pwdField_->text()),
                                                     std::move(changed), onFailure);
}

void ModifyPwd::modified(const base::Value& /*reply*/) {
  AlertUtils::showToastWithMessage("修改成功！", view());
  // The task holds the screen weakly: if it has been freed within the delay, lock gives null and
  // nothing is popped.
  base::RunLoop::main().postDelayed(kModifyPwdPopDelay, [weak = base::weakSelf(this)] {
    if (auto screen = weak.lock()) { screen->popToParentCtr(); }
  });
}

// The field passed in is not looked at, so each call submits; with incomplete input, checkData
// then moves the focus to the first field that fails.
void ModifyPwd::textFieldReturn(ui::TextField&) {
  submit();
}

void ModifyPwd::popToParentCtr() {
  if (auto navigation = navigationController()) { navigation->popViewControllerAnimated(true); }
}
