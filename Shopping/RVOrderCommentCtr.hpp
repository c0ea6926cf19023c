#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"

#include <memory>

/// The comment on a bought product (an OrderRecord copy with the dealer's "distributorid").
/// Until its own screen is built it is an empty screen titled with its name that keeps its record.
class RVOrderCommentCtr : public BaseController {
 public:
  static std::shared_ptr<RVOrderCommentCtr> initWithDic(base::Value record);

  static constexpr base::ClassInfo kClass{"RVOrderCommentCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const base::Value& mutdic() const { return mutdic_; }

 protected:
  RVOrderCommentCtr();

 private:
  base::Value mutdic_;
};
