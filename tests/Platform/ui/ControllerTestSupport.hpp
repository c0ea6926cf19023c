/*
 * Supplies a view controller for tests that records its lifecycle calls as text. Several
 * controllers can write to one log, so a test can compare the order of calls between them as well
 * as within one.
 */
#pragma once

#include "Platform/ui/ViewController.hpp"

#include <memory>
#include <string>
#include <vector>

namespace ui::test {

/// A controller that writes its appearance and containment calls into a shared log as
/// "name willAppear" and so on.
class LoggingController : public ViewController {
 public:
  // The log is borrowed, not owned, so it must outlive the controller. A null log is allowed and
  // drops the entries.
  static std::shared_ptr<LoggingController> create(std::string name, std::vector<std::string>* log) {
    auto controller = std::shared_ptr<LoggingController>(new LoggingController);
    controller->name_ = std::move(name);
    controller->log_ = log;
    controller->setTitle(controller->name_);
    return controller;
  }
  static constexpr base::ClassInfo kClass{"LoggingController", &ViewController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override { log("didLoad"); }
  void viewWillAppear(bool animated) override {
    // The base class runs before the entry is written, so entries logged during that call come
    // first.
    if (passOn_) { ViewController::viewWillAppear(animated); }
    log(animated ? "willAppear(animated)" : "willAppear");
  }
  void viewDidAppear(bool animated) override { log(animated ? "didAppear(animated)" : "didAppear"); }
  void viewWillDisappear(bool animated) override {
    if (passOn_) { ViewController::viewWillDisappear(animated); }
    log(animated ? "willDisappear(animated)" : "willDisappear");
  }
  void viewDidDisappear(bool animated) override { log(animated ? "didDisappear(animated)" : "didDisappear"); }
  // Layout passes are counted instead of logged, which keeps them out of the compared call
  // sequences.
  void viewDidLayoutSubviews() override { ++layouts_; }

  const std::string& name() const { return name_; }
  // Off: the appearance overrides do not call the base class (as a careless screen).
  void setPassesOn(bool passOn) { passOn_ = passOn; }
  int layoutCount() const { return layouts_; }

 private:
  LoggingController() = default;
  void log(const std::string& what) {
    if (log_) { log_->push_back(name_ + " " + what); }
  }
  std::string name_;
  std::vector<std::string>* log_ = nullptr;
  bool passOn_ = true;
  int layouts_ = 0;
};

}  // namespace ui::test
