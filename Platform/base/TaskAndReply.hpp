#pragma once

#include "Platform/base/Queues.hpp"
#include "Platform/base/RunLoop.hpp"

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace base {

namespace internal {

// Carries a reply (and the work's result) from the main thread to the worker and back.
// The reply is never destroyed on the worker: a relay that dies elsewhere without having
// been run sends its reply to the main run loop to be destroyed there, unrun.
template <class Reply, class Result>
class ReplyRelay {
 public:
  explicit ReplyRelay(Reply reply) : reply_(std::make_unique<Reply>(std::move(reply))) {}
  ~ReplyRelay() {
    if (!reply_ || isMainThread()) { return; }
    // Move the pointer, not the reply: a capture with no move constructor would be
    // copied, and its original destroyed here on the worker.
    RunLoop::main().postFromAnyThread([reply = std::shared_ptr<Reply>(std::move(reply_))] {});
  }
  ReplyRelay(const ReplyRelay&) = delete;
  ReplyRelay& operator=(const ReplyRelay&) = delete;

  std::unique_ptr<Reply> reply_;
  std::optional<Result> result_;
};

struct NoResult {};

}  // namespace internal

// Runs `work` on `queue`, then `reply` on the main run loop with what the work returned
// (no argument when it returns void). The reply runs and is destroyed on the main
// thread, never on the worker; it never runs inside this call. When the work never
// runs (a test environment's end dropped it) the reply is destroyed on main, unrun.
// Work and reply are copyable callables; the result needs only to be movable.
template <class Work, class Reply>
void postTaskAndReply(SerialQueue& queue, Work work, Reply reply) {
  using Result = std::invoke_result_t<Work&>;
  constexpr bool kVoid = std::is_void_v<Result>;
  using Stored = std::conditional_t<kVoid, internal::NoResult, Result>;
  using Relay = internal::ReplyRelay<Reply, Stored>;
  // The main loop is made on first use by whichever thread asks: ask here, on the caller's
  // thread, so a work item running first can never make its worker the main thread.
  (void)RunLoop::main();
  auto relay = std::make_shared<Relay>(std::move(reply));
  queue.async([work = std::move(work), relay = std::move(relay)]() mutable {
    if constexpr (kVoid) {
      work();
      relay->result_.emplace();
    } else {
      relay->result_.emplace(work());
    }
    RunLoop::main().postFromAnyThread([relay = std::move(relay)] {
      auto reply = std::move(relay->reply_);
      if constexpr (kVoid) {
        (*reply)();
      } else {
        (*reply)(std::move(*relay->result_));
      }
    });
  });
}

// As above, for a reply that belongs to an object: it runs as reply(owner, result) only
// while `owner` lives, and is dropped (destroyed on main, unrun) once the owner is gone.
// The work runs either way; it must not touch the owner.
template <class Owner, class Work, class Reply>
void postTaskAndReply(SerialQueue& queue, std::weak_ptr<Owner> owner, Work work, Reply reply) {
  using Result = std::invoke_result_t<Work&>;
  if constexpr (std::is_void_v<Result>) {
    postTaskAndReply(queue, std::move(work), [owner = std::move(owner), reply = std::move(reply)]() mutable {
      if (auto self = owner.lock()) { reply(*self); }
    });
  } else {
    postTaskAndReply(queue, std::move(work),
                     [owner = std::move(owner), reply = std::move(reply)](Result result) mutable {
                       if (auto self = owner.lock()) { reply(*self, std::move(result)); }
                     });
  }
}

}  // namespace base
