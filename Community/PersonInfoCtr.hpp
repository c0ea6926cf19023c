#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"

#include <memory>

/// Another user's profile (scene "Main"/"PersonInfoCtr"). Until its own screen is built it
/// is an empty screen titled with its name that keeps the MateInfo it was given, also
/// through the message "setInformation:".
class PersonInfoCtr : public BaseController {
 public:
  static std::shared_ptr<PersonInfoCtr> create();

  static constexpr base::ClassInfo kClass{"PersonInfoCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const base::Value& information() const { return information_; }
  void setInformation(const base::Value& information) { information_ = information; }

 protected:
  PersonInfoCtr();

 private:
  base::Value information_;
};
