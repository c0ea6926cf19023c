#pragma once

#include "AppCore/BaseController.hpp"

#include <memory>

/// The conversation list, the message tab's first page (scene scenes::kConversationList).
/// Until its own screen is built it is an empty page.
class RVTalkListCtr : public BaseController {
 public:
  static std::shared_ptr<RVTalkListCtr> create();

  static constexpr base::ClassInfo kClass{"RVTalkListCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

 protected:
  RVTalkListCtr() = default;
};
