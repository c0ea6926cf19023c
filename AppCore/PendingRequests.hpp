#pragma once

#include "AppCore/SceneNames.hpp"
#include "Platform/base/Value.hpp"

#include <memory>

/// The pending friend and group requests as the app core sees them. The screen that
/// keeps them belongs to a higher subsystem; the app core finds it by its scene name.
class PendingRequests {
 public:
  virtual ~PendingRequests() = default;

  // The shared list; null while its screen is not registered.
  static std::shared_ptr<PendingRequests> shared() {
    return std::dynamic_pointer_cast<PendingRequests>(scenes::instantiate(scenes::kPendingRequests));
  }

  // The pending requests, an array shared by reference.
  virtual base::Value dataSource() = 0;
  virtual void loadDataSourceFromLocalDB() = 0;
  // A new friend request or group application (an ApplyInfo dictionary): stored for the
  // signed-in chat account and listed, unless the same request is already pending.
  virtual void addNewApply(const base::Value& applyInfo) = 0;
};
