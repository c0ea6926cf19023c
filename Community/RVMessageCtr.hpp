#pragma once

#include "AppCore/BaseController.hpp"

#include <memory>
#include <string>
#include <string_view>

class WQSegmentCtr;

/// The message tab's first screen. Until its own screen is built it is a screen titled
/// with its name whose page container holds one empty page, the conversation list's
/// place; it answers scenes::kMessageSelectPage.
class RVMessageCtr : public BaseController {
 public:
  static std::shared_ptr<RVMessageCtr> create();

  static constexpr base::ClassInfo kClass{"RVMessageCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;
  // Made with the view.
  const std::shared_ptr<WQSegmentCtr>& segmentCtr() const { return segmentCtr_; }

 protected:
  RVMessageCtr();

 private:
  std::shared_ptr<WQSegmentCtr> segmentCtr_;
};
