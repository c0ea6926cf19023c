/*
 * Lets the user edit the nickname and send it to the server. viewDidLoad fills the field from the
 * current session; submit checks the text, sends a copy of it and, on success, writes that copy to
 * the user defaults before it closes the screen. The callbacks hold the screen weakly, so the
 * stored name is updated even when the screen has gone by then.
 */
#include "Account/EditItemVC.hpp"

#include "AppCore/ComData.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/ui/Action.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TextField.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/UIButton+WQFramework.hpp"
#include "Widgets/UIColor+WQFramework.hpp"

namespace {

// Seconds between the success toast and the pop, which leave the toast time to be read.
constexpr double kEditItemPopDelay = 1.0;

}  // namespace

std::shared_ptr<EditItemVC> EditItemVC::create() {
  return std::shared_ptr<EditItemVC>(new EditItemVC());
}

EditItemVC::EditItemVC() = default;

void EditItemVC::viewDidLoad() {
  BaseController::viewDidLoad();
  const double w = ui::Screen::mainScreen()->bounds().width();
  setTitle("修改昵称");
  view()->setBackgroundColor(WQFramework::themeBgColor());

  auto field = ui::TextField::create(ui::Rect(0, 20, w, 44));
  field->setContentVerticalAlignment(ui::ContentVerticalAlignment::center);
  field->setFont(ui::Font::system(14));
  field->setTag(2);
  // The delegate is passed as a weak reference: the screen owns the field, and a strong one back
  // would form a cycle.
  field->setDelegate(base::weakSelf(this));
  field->setReturnKeyType(ui::ReturnKeyType::next);
  field->setClearButtonMode(ui::TextFieldViewMode::whileEditing);
  field->setPlaceholder("请输入你的昵称");
  field->setPlaceholderColor(ui::Color::systemGray());
  field->setTextColor(ui::Color::black());
  field->setBackgroundColor(ui::Color::white());
  field->layer().setBorderWidth(1);
  field->layer().setBorderColor(ui::Color::fromRGB(221, 221, 221));
  field->setLeftView(ui::View::create(ui::Rect(0, 0, 20, 44)));
  field->setLeftViewMode(ui::TextFieldViewMode::always);
  // A session without a nickname leaves the field empty, so the placeholder shows instead of the
  // text of a nil value.
  const base::Value stored = SessionStore::current().nickName();
  if (!stored.isNil()) { field->setText(stored.description()); }
  view()->addSubview(field);
  nickNameTextField_ = field;

  view()->addSubview(WQFramework::createWithSystemTheme(
      ui::Rect(15, 120, w - 30, 44), std::string("确定"),
      ui::makeTargetAction(base::weakSelf(this).lock(), "submit", &EditItemVC::submit)));
}

bool EditItemVC::checkData() {
  // Counts UTF-16 units, not visible characters: an emoji outside the basic plane takes two, so
  // five of them (10) pass and six (12) are refused.
  const size_t length = base::utf16Length(nickNameTextField_->text());
  if (length == 0 || length > kMaxLength) {
    AlertUtils::showToastWithMessage(length == 0 ? "昵称不能为空" : "昵称太长", view());
    nickNameTextField_->becomeFirstResponder();
    return false;
  }
  return true;
}

void EditItemVC::submit() {
  // checkData has already shown the reason and focused the field, so a refusal ends here with
  // nothing sent.
  if (!checkData()) { return; }
  AlertUtils::showLoadingWithMessage("修改中", view());
  // The name that was sent is the one stored, whatever the field holds by the answer.
  std::string name = nickNameTextField_->text();
  // Both callbacks capture weak references and the success one its own copy of the name, so a slow
  // request neither keeps the screen alive nor reads the field again.
  ComData::shareInstance()->modifyNickName(
      base::Value(name),
      [weak = base::weakSelf(this), name](const auto&, const base::Value&) {
        // Stored before the screen is looked up: the server has accepted the name, and that must
        // be recorded even if the user has left.
        auto& defaults = base::UserDefaults::standard();
        defaults.setObject(base::Value(name), "nickname");
        defaults.synchronize();
        auto self = weak.lock();
        if (!self) { return; }
        AlertUtils::showToastWithMessage("修改成功", self->view());
        // The weak reference is locked again after the delay, because the screen may close during
        // that second; then there is nothing left to pop.
        base::RunLoop::main().postDelayed(kEditItemPopDelay, [weak] {
          if (auto screen = weak.lock()) { screen->popToParentCtr(); }
        });
      },
      [weak = base::weakSelf(this)](const auto&, const std::string& message) {
        if (auto self = weak.lock()) { AlertUtils::showToastWithMessage(message, self->view()); }
      });
}

void EditItemVC::popToParentCtr() {
  if (auto navigation = navigationController()) { navigation->popViewControllerAnimated(true); }
}
