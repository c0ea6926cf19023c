#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"

#include <functional>
#include <memory>

/// The refund request form of a paid order (an OrderRecord, shared with the opener).
/// `handleBlock` runs after the server accepted the request. Until its own screen is built
/// it is an empty screen titled with its name that keeps its input.
class RVRefundReqCtr : public BaseController {
 public:
  using Handle = std::function<void()>;
  static std::shared_ptr<RVRefundReqCtr> initWithData(base::Value record, Handle handleBlock);

  static constexpr base::ClassInfo kClass{"RVRefundReqCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const base::Value& dict() const { return dict_; }

 protected:
  RVRefundReqCtr();

 private:
  base::Value dict_;
  Handle handleBlock_;
};
