/*
 * Finds navigation controllers and moves within them, chains text fields by their return keys, and
 * makes placeholder images. The two link functions feed one process-wide table, which the shared
 * return-key handler reads when a field ends editing. The pop functions and currentViewController
 * start at the key window's root, whereas currentNavCtr starts at the delegate's tab bar
 * controller, so the two routes can give different controllers.
 */
#include "Widgets/UIUtils.hpp"

#include "AppCore/AppDelegate.hpp"
#include "AppCore/AppUtils.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/GraphicsContext.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Platform/ui/TextField.hpp"
#include "Platform/ui/Window.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace {

// The name under which the action is registered; link looks for this exact text to see whether a
// field already has it.
constexpr std::string_view kNextAction = "_nextBecomFirst:";
constexpr double kPlaceholderCap = 5;
constexpr ui::Size kCrossbeamSize{98, 76};

/// The process-wide return-key chain: field → the field that takes the focus after it.
/// Its address is the target of the fields' return-key actions.
struct FieldChain {
  // Both ends are weak, so the chain never keeps a form's fields alive.
  struct Link {
    std::weak_ptr<ui::TextField> field;
    std::weak_ptr<ui::TextField> next;
  };
  // The raw pointer serves only as a key and is never dereferenced; the weak pointer in the entry
  // tells whether the field still exists.
  std::unordered_map<const ui::TextField*, Link> links;
};

const std::shared_ptr<FieldChain>& fieldChain() {
  // Made on first use and never destroyed, as the chain lives for the whole process.
  static auto* chain = new std::shared_ptr<FieldChain>([] {
    auto made = std::make_shared<FieldChain>();
    made->links.reserve(5);
    return made;
  }());
  return *chain;
}

// One handler serves every linked field and finds the target by its sender, so relinking needs
// only a new table entry.
void nextBecomFirst(const std::shared_ptr<base::Object>& sender) {
  auto field = std::dynamic_pointer_cast<ui::TextField>(sender);
  if (!field) { return; }
  auto& links = fieldChain()->links;
  auto found = links.find(field.get());
  // The second test rejects an entry left by a dead field whose address the sender now has.
  if (found == links.end() || found->second.field.lock() != field) { return; }
  if (auto next = found->second.next.lock()) { next->becomeFirstResponder(); }
}

void link(const std::shared_ptr<ui::TextField>& field, const std::shared_ptr<ui::TextField>& next) {
  const auto& chain = fieldChain();
  // Entries of fields that are gone are dropped, so an address reused by a new field
  // never inherits an old link.
  std::erase_if(chain->links, [](const auto& entry) { return entry.second.field.expired(); });
  // Overwrites an earlier link of the same field, even when the action below is already in place.
  chain->links[field.get()] = {field, next};
  auto actions = field->actionsForTarget(chain.get(), ui::ControlEvent::kEditingDidEndOnExit);
  // A second registration is avoided, so one press of return runs the handler once.
  if (std::find(actions.begin(), actions.end(), kNextAction) != actions.end()) { return; }  // linked before
  field->addTarget(ui::makeTargetAction(std::shared_ptr<const void>(chain), std::string(kNextAction), nextBecomFirst),
                   ui::ControlEvent::kEditingDidEndOnExit);
}

std::shared_ptr<ui::NavigationController> rootNavigationController() {
  auto window = ui::Application::sharedApplication()->keyWindow();
  if (!window) { return nullptr; }
  // The cast gives null for another kind of root, which the callers take as "nothing to do".
  return std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
}

}  // namespace

std::shared_ptr<ui::NavigationController> UIUtils::currentNavCtr() {
  base::assertMainThread();
  auto delegate = AppDelegate::delegate();
  if (!delegate || !delegate->mainTab()) { return nullptr; }
  return std::dynamic_pointer_cast<ui::NavigationController>(delegate->mainTab()->selectedViewController());
}

std::shared_ptr<ui::ViewController> UIUtils::currentViewController() {
  base::assertMainThread();
  auto navigation = rootNavigationController();
  return navigation ? navigation->topViewController() : nullptr;
}

void UIUtils::popToViewContorllerWithClass(std::string_view className) {
  base::assertMainThread();
  auto navigation = rootNavigationController();
  if (!navigation) { return; }
  auto stack = navigation->viewControllers();  // a copy: popping changes the stack
  // The stack runs from the root screen to the top one, so the first match is the lowest.
  for (const auto& controller : stack) {
    if (controller->isKindOfClass(className)) {
      navigation->popToViewController(controller, /*animated=*/true);
      return;
    }
  }
}

void UIUtils::popToViewContorllerWithCount(int count) {
  base::assertMainThread();
  auto navigation = rootNavigationController();
  // Negative counts must be turned away before the cast to size_t below, which would make them
  // huge.
  if (!navigation || count < 0) { return; }
  auto stack = navigation->viewControllers();
  if (static_cast<size_t>(count) >= stack.size()) { return; }  // no screen that far down
  // With four screens and a count of 1 the index is 4 - 1 - 1 = 2, the screen just under the top.
  // A count of 0 names the top screen itself.
  navigation->popToViewController(stack[stack.size() - static_cast<size_t>(count) - 1], /*animated=*/true);
}

void UIUtils::nextBecomeFirstResponderWithCurrentTextField(const std::shared_ptr<ui::TextField>& field) {
  base::assertMainThread();
  if (!field) { return; }
  auto superview = field->superview();
  if (!superview) { return; }
  // A field tagged 3 looks for tag 4. A view with that tag that is not a text field fails the
  // cast, and no link is made.
  if (auto next = std::dynamic_pointer_cast<ui::TextField>(superview->viewWithTag(field->tag() + 1))) {
    link(field, next);
  }
}

void UIUtils::nextBecomeFirstResponderWithCurrentTextField(const std::shared_ptr<ui::TextField>& field,
                                                           const std::shared_ptr<ui::TextField>& nextField) {
  base::assertMainThread();
  if (field && nextField) { link(field, nextField); }
}

ui::ImagePtr UIUtils::stretchImage(const ui::ImagePtr& image, ui::EdgeInsets capInsets) {
  return AppUtils::stretchImage(image, capInsets);
}

ui::ImagePtr UIUtils::getDefaultImageWithFrame(const ui::Rect& rect) {
  auto background = stretchImage(ui::Image::named("default_picture_bg.png"),
                                 {kPlaceholderCap, kPlaceholderCap, kPlaceholderCap, kPlaceholderCap});
  auto crossbeam = ui::Image::named("default_picture_crossbeam.png");
  double w = rect.width(), h = rect.height();
  ui::ImageContext context({w, h}, /*opaque=*/false, /*scale=*/1);
  context.drawImage(background, rect);
  // Half the picture's size is taken off the middle: in a 200 × 100 rect it starts at (51, 12). In
  // a rect smaller than 98 × 76 the origin turns negative and the canvas cuts the edges off.
  context.drawImage(crossbeam, ui::Rect(w / 2 - kCrossbeamSize.width / 2, h / 2 - kCrossbeamSize.height / 2,
                                        kCrossbeamSize.width, kCrossbeamSize.height));
  return ui::takeImage(context);
}
