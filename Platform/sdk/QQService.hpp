#pragma once

#include "Platform/sdk/InvocationLog.hpp"

#include <memory>

namespace sdk {

/// The QQ SDK, asked only whether QQ is installed; the test or the run mode says so
/// (not installed by default).
class QQService {
 public:
  static std::shared_ptr<QQService> create() { return std::shared_ptr<QQService>(new QQService()); }
  bool qqInstalled();
  void setInstalled(bool installed) { installed_ = installed; }
  const InvocationLog& calls() const { return calls_; }

 private:
  QQService() = default;
  InvocationLog calls_;
  bool installed_ = false;
};

}  // namespace sdk
