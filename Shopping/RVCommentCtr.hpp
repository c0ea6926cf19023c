#pragma once

#include "AppCore/BaseController.hpp"

#include <memory>

/// A second comment screen that never got its form: a red panel; nothing opens it.
class RVCommentCtr : public BaseController {
 public:
  static std::shared_ptr<RVCommentCtr> create();

  static constexpr base::ClassInfo kClass{"RVCommentCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;

 protected:
  RVCommentCtr() = default;
};
