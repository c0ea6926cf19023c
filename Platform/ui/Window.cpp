/*
 * Ties a window to its root view controller, keeping the controller's view sized to the window and
 * its appearance calls paired around changes to the tree. Both setRootViewController and setHidden
 * follow one pattern: begin the transitions, change the tree or the hidden flag, then end them.
 * Controllers going away are called from the topmost presented one down to the root. Key status is
 * not stored here but asked of the shared Application.
 */
#include "Platform/ui/Window.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/ViewController.hpp"

#include <vector>

namespace ui {

namespace {

// The controller and everything it presents, bottom first.
std::vector<std::shared_ptr<ViewController>> presentationChain(const std::shared_ptr<ViewController>& root) {
  std::vector<std::shared_ptr<ViewController>> chain;
  for (auto c = root; c; c = c->presentedViewController()) { chain.push_back(c); }
  return chain;
}

}  // namespace

std::shared_ptr<Window> Window::create() {
  return create(Screen::mainScreen()->bounds());
}

std::shared_ptr<Window> Window::create(const Rect& frame) {
  auto window = std::shared_ptr<Window>(new Window(frame));
  // Registration needs the owning shared_ptr, which does not exist yet inside the constructor.
  Application::sharedApplication()->windowCreated(window);
  return window;
}

Window::Window(const Rect& frame) : View(frame) {
  // The base call only sets the starting state. Window::setHidden would call shared_from_this,
  // which throws before a shared_ptr owns the window.
  View::setHidden(true);
}

Window::~Window() = default;

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  base::assertMainThread();
  if (controller == root_) { return; }
  // Holds the window in case a controller callback drops the last other reference to it.
  auto keep = base::weakSelf(this).lock();
  auto old = root_;
  bool shown = !isHidden();
  auto chain = presentationChain(old);
  if (shown) {
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) { (*it)->beginAppearanceTransition(false, false); }
  }
  for (auto& c : chain) {
    // Asking only for a loaded view avoids loading one just to remove it. Views hosted outside
    // this window are left alone.
    auto v = c->viewIfLoaded();
    if (v && v->superview().get() == this) { v->removeFromSuperview(); }
  }
  if (shown) {
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) { (*it)->endAppearanceTransition(); }
  }
  root_ = std::move(controller);
  if (root_) {
    // Keeps the controller alive while its view loads, since a nested swap may replace root_
    // meanwhile.
    auto incoming = root_;
    auto view = incoming->view();       // may load it, and its viewDidLoad may swap the root again
    if (root_ != incoming) { return; }  // that nested swap has installed the newer root
    if (shown) { root_->beginAppearanceTransition(true, false); }
    view->setFrame(bounds());
    insertSubview(view, 0);
    static_cast<ViewController&>(*root_).layoutChildren();
    if (shown) { root_->endAppearanceTransition(); }
  }
  // `old` (and what it presents) goes here unless someone else keeps it.
}

void Window::makeKeyAndVisible() {
  makeKeyWindow();
  setHidden(false);
}

void Window::makeKeyWindow() {
  Application::sharedApplication()->setKeyWindow(base::weakSelf(this).lock());
}

bool Window::isKeyWindow() const {
  return Application::sharedApplication()->keyWindow().get() == this;
}

void Window::setHidden(bool hidden) {
  base::assertMainThread();
  // Repeated calls with the same value stop here, so controllers get no second round of appearance
  // calls.
  if (hidden == isHidden()) { return; }
  auto keep = shared_from_this();
  auto chain = presentationChain(root_);
  if (hidden) {
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) { (*it)->beginAppearanceTransition(false, false); }
    View::setHidden(true);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) { (*it)->endAppearanceTransition(); }
    return;
  }
  // Only the topmost of the chain shows; the ones below it stay disappeared.
  auto top = chain.empty() ? nullptr : chain.back();
  // The transition begins while the window is still hidden and ends once the root's view is in
  // place and laid out.
  if (top) { top->beginAppearanceTransition(true, false); }
  View::setHidden(false);
  // A root view that now sits under another superview is put back, at the bottom of the stack.
  if (root_ && root_->view()->superview().get() != this) {
    root_->view()->setFrame(bounds());
    insertSubview(root_->view(), 0);
  }
  if (root_) { static_cast<ViewController&>(*root_).layoutChildren(); }
  if (top) { top->endAppearanceTransition(); }
}

void Window::addPresentedView(const std::shared_ptr<View>& view) {
  if (!view) { return; }
  view->setFrame(bounds());
  addSubview(view);
}

void Window::layoutSubviews() {
  for (auto c = root_; c; c = c->presentedViewController()) {
    auto v = c->viewIfLoaded();
    // Skips on instead of stopping, because a controller further up the chain may still have its
    // view in this window.
    if (!v || v->superview().get() != this) { continue; }
    v->setFrame(bounds());
    static_cast<ViewController&>(*c).layoutChildren();
  }
}

std::shared_ptr<Responder> Window::nextResponder() const {
  return Application::sharedApplication();
}

}  // namespace ui
