#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"

/// The city list (cities by initial, hot cities, search). Select type 1 binds the
/// user's registration city. Until its own screen is built it is an empty screen
/// titled with its name that keeps what it was made with.
class RVCityListCtr : public BaseController {
 public:
  // initWithCitySelectType:initWithCityName:
  static std::shared_ptr<RVCityListCtr> create(std::int64_t selectType, base::Value cityName);

  static constexpr base::ClassInfo kClass{"RVCityListCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  std::int64_t selectType() const { return selectType_; }
  const base::Value& cityName() const { return cityName_; }

 protected:
  RVCityListCtr(std::int64_t selectType, base::Value cityName);

 private:
  std::int64_t selectType_;
  base::Value cityName_;
};
