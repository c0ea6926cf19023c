#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/sdk/ChatTypes.hpp"

/// The pending friend and group requests as the app core sees them. The screen that
/// keeps them belongs to a higher subsystem; the app core reaches the one list through
/// openers().pendingRequests (null while unset).
class PendingRequests {
 public:
  virtual ~PendingRequests() = default;

  // The pending requests, an array shared by reference.
  virtual base::Value dataSource() = 0;
  virtual void loadDataSourceFromLocalDB() = 0;
  // A new friend request or group application (an ApplyInfo dictionary): stored for the
  // signed-in chat account and listed, unless the same request is already pending.
  virtual void addNewApply(const base::Value& applyInfo) = 0;
  // The chat service is done with an answer of the signed-in account, given in this run or
  // an earlier one: the server has it (ok), or refused it (error).
  virtual void chatAnswerDone(const sdk::ChatAction& action, const base::Status& status) = 0;
};
