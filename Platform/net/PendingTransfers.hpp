#pragma once

#include "Platform/net/Transport.hpp"

#include <cstdint>
#include <map>
#include <memory>

namespace net {

/// A transport's main-thread book of running transfers. It is what makes every
/// transport keep the same promises: one completion per transfer, on the main run loop,
/// a cancel that wins over a reply already on its way, and failure for what is left
/// when the transport goes.
///
/// Hold it in a shared_ptr: replies coming from other threads or later turns reach it
/// through completeLater()/progressLater(), which drop them once it is gone.
class PendingTransfers {
 public:
  PendingTransfers() = default;
  // Posts a kTransferTransportGone failure for every transfer still pending.
  ~PendingTransfers();
  PendingTransfers(const PendingTransfers&) = delete;
  PendingTransfers& operator=(const PendingTransfers&) = delete;

  TransferId add(TransferHandlers handlers);
  bool contains(TransferId id) const;
  size_t size() const { return entries_.size(); }

  // Removes the transfer and posts its cancelled completion; false when not pending.
  bool cancel(TransferId id);

  // From any thread: the result or progress reaches the transfer on a later main-loop
  // turn, unless it has completed, been cancelled, or the book is gone by then.
  static void completeLater(std::weak_ptr<PendingTransfers> book, TransferId id, base::Result<UrlResponse> result);
  static void progressLater(std::weak_ptr<PendingTransfers> book, TransferId id, std::int64_t total,
                            std::int64_t written);

 private:
  // Main thread, from a posted task. The handler may destroy the book's owner: nothing
  // touches the book after it runs.
  void complete(TransferId id, base::Result<UrlResponse> result);
  void progress(TransferId id, std::int64_t total, std::int64_t written);

  TransferId nextId_ = 1;
  std::map<TransferId, std::shared_ptr<TransferHandlers>> entries_;
};

}  // namespace net
