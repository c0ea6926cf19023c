#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/RunLoop.hpp"

#include <memory>
#include <string>
#include <string_view>

/// The launch screen, the window's first root: shows the launch image and decides
/// where the app goes: the first-run guide at once on the very first launch, otherwise
/// 0.1 s later the main screen, or first the server's registered city for a logged-in
/// user with no city stored on this device.
class FirstViewCtr : public BaseController {
 public:
  static constexpr double kNextDelaySeconds = 0.1;

  static std::shared_ptr<FirstViewCtr> create();

  static constexpr base::ClassInfo kClass{"FirstViewCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;
  // The launch image's view over the whole screen, showing "Default-568h" on a 640 × 1136
  // display, "Default" elsewhere; empty without the picture.
  void UIInit(bool withPicture);
  // Replaces the window's root: main screen, city list (no registered city) or login
  // screen (the registered city could not be fetched).
  void nextCtrl();

 protected:
  FirstViewCtr();

 private:
  base::CancelHandle next_;
};
