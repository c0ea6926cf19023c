#include "AppCore/BaseController.hpp"

#include "AppCore/ThemeManager.hpp"
#include "Platform/base/NotificationCenter.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/NavigationBar.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/View.hpp"

namespace {

constexpr double kSlideSeconds = 0.3;
// Where a field's top may sit at most: 161 points above the keyboard's top edge, which
// leaves room for the field and the suggestion bar over the keyboard.
constexpr double kFieldClearance = 161;
// The 3.5-inch screen is 88 points shorter than the 4-inch one the forms were laid out
// for; their fields sit that much closer to the keyboard already.
constexpr double kSmallScreenHeight = 480;
constexpr double kSmallScreenAllowance = 88;
constexpr double kNavigationBarBottom = 64;  // status bar and navigation bar
constexpr double kTabBarHeight = 49;

}  // namespace

std::shared_ptr<BaseController> BaseController::create() {
  return std::shared_ptr<BaseController>(new BaseController);
}

BaseController::BaseController() = default;

void BaseController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  initTheme();
  setModalPresentationCapturesStatusBarAppearance(false);
  if (auto navigation = navigationController()) { navigation->navigationBar()->setTranslucent(false); }
}

void BaseController::initTheme() {
  ThemeManager& theme = ThemeManager::sharedManager();
  if (auto background = theme.colorForKey("bg_color")) { view()->setBackgroundColor(*background); }
  themeColor_ = theme.colorForKey("theme_color");
  themeBtnColor_ = theme.colorForKey("btn_color");
  themeBorderColor_ = theme.colorForKey("border_color");
  themeBorderWidth_ = 1.0;
}

void BaseController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  base::assertMainThread();
  stopObservingKeyboard();  // appearance calls pair up, but never observe twice
  auto& center = base::NotificationCenter::defaultCenter();
  // The centre holds the observer weakly and skips it once it is gone, so the handlers
  // never run on a destroyed controller.
  center.addObserver(shared_from_this(), std::string(ui::Keyboard::kDidShowNotification),
                     [this](const base::Notification&) { keyboardDidShow(); });
  center.addObserver(shared_from_this(), std::string(ui::Keyboard::kWillHideNotification),
                     [this](const base::Notification&) { keyboardDidHide(); });
  keyboardIsVisible_ = false;
}

void BaseController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  stopObservingKeyboard();
  if (oldTextField_) { oldTextField_->resignFirstResponder(); }
}

void BaseController::stopObservingKeyboard() {
  auto& center = base::NotificationCenter::defaultCenter();
  center.removeObserver(shared_from_this(), ui::Keyboard::kDidShowNotification);
  center.removeObserver(shared_from_this(), ui::Keyboard::kWillHideNotification);
}

void BaseController::keyboardDidShow() {
  keyboardIsVisible_ = true;
}

void BaseController::keyboardDidHide() {
  keyboardIsVisible_ = false;
}

void BaseController::textFieldDidBeginEditing(ui::TextField& field) {
  oldTextField_ = base::weakSelf(&field).lock();
  auto view = this->view();
  auto superview = field.superview();
  double y = view->convertRectFromView(field.frame(), superview.get()).minY();
  ui::Rect frame = view->frame();
  // How far the field's top lies below the highest place it may take over the keyboard.
  auto offset = static_cast<int>(y + kFieldClearance - (frame.height() - ui::Keyboard::kHeight));
  if (ui::Screen::mainScreen()->bounds().height() == kSmallScreenHeight) {
    offset -= static_cast<int>(kSmallScreenAllowance);
  }
  if (offset < 1) { return; }
  ui::View::transitionWithView(view, kSlideSeconds, ui::AnimationOption::kCurveEaseIn,
                               [&] { view->setFrame(ui::Rect(0, -offset, frame.width(), frame.height())); });
}

bool BaseController::textFieldShouldReturn(ui::TextField& field) {
  if (field.returnKeyType() == ui::ReturnKeyType::next) {
    textFieldNext(field);
  } else {
    textFieldReturn(field);
    field.resignFirstResponder();
  }
  return true;
}

void BaseController::textFieldNext(ui::TextField& field) {
  auto superview = field.superview();
  auto next = superview ? std::dynamic_pointer_cast<ui::TextField>(superview->viewWithTag(field.tag() + 1)) : nullptr;
  if (next) {
    next->becomeFirstResponder();
  } else {
    field.resignFirstResponder();
  }
}

void BaseController::textFieldReturn(ui::TextField& field) {
  (void)field;
}

bool BaseController::shouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                   const std::string& replacement) {
  (void)field;
  (void)range;
  (void)replacement;
  return true;
}

void BaseController::textFieldDidEndEditing(ui::TextField& field) {
  (void)field;
  // The keyboard's will-hide comes before the field's end of editing: a flag still set
  // means focus moved to another field and the keyboard stays up.
  if (keyboardIsVisible_) { return; }
  auto view = this->view();
  ui::Rect frame = view->frame();
  double top = getToOffset();
  ui::View::transitionWithView(view, kSlideSeconds, ui::AnimationOption::kCurveEaseOut,
                               [&] { view->setFrame(ui::Rect(0, top, frame.width(), frame.height())); });
}

double BaseController::getToOffset() const {
  // A screen outside a navigation controller has no bar above it and rests at 0.
  auto navigation = navigationController();
  if (!navigation || navigation->isNavigationBarHidden()) { return 0; }
  return kNavigationBarBottom;
}

void BaseController::touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event& event) {
  (void)touches;
  (void)event;
  if (auto view = viewIfLoaded()) { view->endEditing(/*force=*/true); }
}

void BaseController::hideTabbar() {
  auto view = this->view();
  ui::Rect frame = view->frame();
  view->setFrame(ui::Rect(frame.minX(), frame.minY(), frame.width(), frame.height() - kTabBarHeight));
}

void BaseController::showTabbar() {
  auto view = this->view();
  ui::Rect frame = view->frame();
  view->setFrame(ui::Rect(frame.minX(), frame.minY(), frame.width(), frame.height() + kTabBarHeight));
}

void BaseController::UIInitWithFrame(const ui::Rect& frame) {
  (void)frame;
}

void BaseController::subReloadData() {}

void BaseController::appWillEnterForegroundNotification() {}

void BaseController::appDidEnterBackgroundNotification() {}

void BaseController::leftItemClick(const std::shared_ptr<base::Object>& sender) {
  (void)sender;
  auto navigation = navigationController();
  if (navigation && navigation->viewControllers().size() > 1) { navigation->popViewControllerAnimated(true); }
}

void BaseController::rightItemClick(const std::shared_ptr<base::Object>& sender) {
  (void)sender;
}
