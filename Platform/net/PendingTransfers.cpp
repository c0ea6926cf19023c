/*
 * Keeps the handlers of running transfers by id and lets removal from the map decide each outcome:
 * whichever of complete() and cancel() takes the entry first delivers, and the other finds
 * nothing. Results from other threads are posted to the main run loop with a weak reference to the
 * book. The lookup happens when the task runs, not when it is posted.
 */
#include "Platform/net/PendingTransfers.hpp"

#include "Platform/base/RunLoop.hpp"

#include <utility>

namespace net {

PendingTransfers::~PendingTransfers() {
  // The owner may be torn down off the main thread (the last reference let go there).
  for (auto& [id, handlers] : entries_) {
    // The completion is moved into the task because the entries are gone by the time it runs; the
    // task must not refer to the book.
    base::RunLoop::main().postFromAnyThread([completion = std::move(handlers->completion)] {
      if (completion) { completion(base::Error{kTransferTransportGone, "transport shut down"}); }
    });
  }
}

TransferId PendingTransfers::add(TransferHandlers handlers) {
  base::assertMainThread();
  TransferId id = nextId_++;
  entries_.emplace(id, std::make_shared<TransferHandlers>(std::move(handlers)));
  return id;
}

bool PendingTransfers::contains(TransferId id) const {
  return entries_.count(id) != 0;
}

bool PendingTransfers::cancel(TransferId id) {
  base::assertMainThread();
  auto it = entries_.find(id);
  if (it == entries_.end()) { return false; }
  // Taken out before the erase, which may destroy the handlers. Erasing now rather than in the
  // posted task is what makes a reply already queued find no entry.
  auto completion = std::move(it->second->completion);
  entries_.erase(it);
  base::RunLoop::main().post([completion = std::move(completion)] {
    if (completion) { completion(base::Error{kTransferCancelled, "cancelled"}); }
  });
  return true;
}

void PendingTransfers::completeLater(std::weak_ptr<PendingTransfers> book, TransferId id,
                                     base::Result<UrlResponse> result) {
  base::RunLoop::main().postFromAnyThread([book = std::move(book), id, result = std::move(result)]() mutable {
    // The locked reference keeps the book alive until the handler returns, even if the handler
    // drops its owner.
    if (auto self = book.lock()) { self->complete(id, std::move(result)); }
  });
}

void PendingTransfers::progressLater(std::weak_ptr<PendingTransfers> book, TransferId id, std::int64_t total,
                                     std::int64_t written) {
  base::RunLoop::main().postFromAnyThread([book = std::move(book), id, total, written] {
    if (auto self = book.lock()) { self->progress(id, total, written); }
  });
}

void PendingTransfers::complete(TransferId id, base::Result<UrlResponse> result) {
  auto it = entries_.find(id);
  if (it == entries_.end()) { return; }  // cancelled, or answered twice
  auto handlers = std::move(it->second);
  // Erased before the handler runs, so the handler can add or cancel transfers freely, and
  // cancelling this id from inside it returns false.
  entries_.erase(it);
  if (handlers->completion) { handlers->completion(std::move(result)); }
}

void PendingTransfers::progress(TransferId id, std::int64_t total, std::int64_t written) {
  auto it = entries_.find(id);
  if (it == entries_.end()) { return; }
  auto handlers = it->second;  // keeps the handler alive should it cancel its own transfer
  if (handlers->uploadProgress) { handlers->uploadProgress(total, written); }
}

}  // namespace net
