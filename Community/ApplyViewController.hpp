#pragma once

#include "AppCore/BaseController.hpp"
#include "AppCore/PendingRequests.hpp"
#include "Platform/base/Value.hpp"

#include <memory>
#include <string>
#include <string_view>

/// The one pending-request screen (friend and group requests), made on first use. Its
/// list's count is the number of pending requests. Until its own screen is built it is
/// an empty screen titled with its name that keeps the list.
class ApplyViewController : public BaseController, public PendingRequests {
 public:
  static const std::shared_ptr<ApplyViewController>& shareController();

  static constexpr base::ClassInfo kClass{"ApplyViewController", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // The pending requests, an array shared by reference (made empty on first use).
  base::Value dataSource() override;
  // Empties the list; the stored requests of the signed-in chat account come back with
  // the request store, which this stand-in does not have yet.
  void loadDataSourceFromLocalDB() override;
  // Appends the request to the list; the stand-in keeps no store.
  void addNewApply(const base::Value& applyInfo) override;
  int loadCountForTesting() const { return loads_; }
  static void resetForTesting();

 protected:
  ApplyViewController();

 private:
  base::Value dataSource_;
  int loads_ = 0;
};
