#pragma once

#include "Platform/ui/View.hpp"

#include <memory>

namespace ui {

class ViewController;

/// The screen's root view. Its root view controller's view fills it, behind the views
/// added to the window later (overlays lie over the root) and behind the views of
/// presented controllers. A window starts hidden; makeKeyAndVisible shows it and makes
/// it the application's key window. While it is shown its controllers get their
/// appearance calls: showing it and setting a root make the root appear; hiding it and
/// swapping the root make the old root (and what it presents) disappear, and a swapped
/// root is released with its hierarchy once nothing else holds it. Its next responder is
/// the application.
class Window : public View {
 public:
  // As big as the screen unless a frame is given.
  static std::shared_ptr<Window> create();
  static std::shared_ptr<Window> create(const Rect& frame);
  ~Window() override;

  static constexpr base::ClassInfo kClass{"Window", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }
  bool isWindow() const override { return true; }

  const std::shared_ptr<ViewController>& rootViewController() const { return root_; }
  void setRootViewController(std::shared_ptr<ViewController> controller);

  void makeKeyAndVisible();
  void makeKeyWindow();
  bool isKeyWindow() const;
  void setHidden(bool hidden) override;
  double windowLevel() const { return level_; }
  void setWindowLevel(double level) { level_ = level; }

  // Puts a presented controller's view over everything in the window, filling it.
  void addPresentedView(const std::shared_ptr<View>& view);

  void layoutSubviews() override;
  std::shared_ptr<Responder> nextResponder() const override;

 protected:
  explicit Window(const Rect& frame);

 private:
  std::shared_ptr<ViewController> root_;
  double level_ = 0;
};

}  // namespace ui
