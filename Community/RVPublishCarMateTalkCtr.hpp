#pragma once

#include "AppCore/BaseController.hpp"

#include <functional>
#include <memory>

/// Publishing a car-mate talk. Until its own screen is built it is an empty screen that
/// keeps the block its opener wants called once a talk is published.
class RVPublishCarMateTalkCtr : public BaseController {
 public:
  using Block = std::function<void()>;
  static std::shared_ptr<RVPublishCarMateTalkCtr> initWithBlock(Block block);

  static constexpr base::ClassInfo kClass{"RVPublishCarMateTalkCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

 protected:
  explicit RVPublishCarMateTalkCtr(Block block);

 private:
  Block block_;
};
