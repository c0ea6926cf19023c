#pragma once

#include "AppCore/BaseController.hpp"

#include <memory>
#include <string>

/// The car-mate talk list of a need and a brand, a page of the message tab. Until its own
/// screen is built it is an empty page that keeps its need and brand.
class RVCarmateTalkCtr : public BaseController {
 public:
  // need: a NeedType (3 = any); brandId "0" = any brand.
  static std::shared_ptr<RVCarmateTalkCtr> initWithReqType(unsigned long need, std::string brandId);

  static constexpr base::ClassInfo kClass{"RVCarmateTalkCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Loads the first page again (after a talk was published).
  void reRequstData();

  unsigned long reqType() const { return reqType_; }
  const std::string& brandId() const { return brandId_; }

 protected:
  RVCarmateTalkCtr(unsigned long need, std::string brandId);

 private:
  unsigned long reqType_;
  std::string brandId_;
};
