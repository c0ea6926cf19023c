#pragma once

#include "AppCore/BaseController.hpp"

#include <memory>
#include <string>

/// The brand activity news of a need and a brand, a page of the message tab. Until its
/// own screen is built it is an empty page that keeps its need and brand.
class RVMesInfoListCtr : public BaseController {
 public:
  // need: a NeedType (3 = any); brandId "0" = any brand.
  static std::shared_ptr<RVMesInfoListCtr> initWithReqType(unsigned long need, std::string brandId);

  static constexpr base::ClassInfo kClass{"RVMesInfoListCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  unsigned long reqType() const { return reqType_; }
  const std::string& brandId() const { return brandId_; }

 protected:
  RVMesInfoListCtr(unsigned long need, std::string brandId);

 private:
  unsigned long reqType_;
  std::string brandId_;
};
