/*
 * Turns the callbacks of a RequestOperation into counters and copies that a test can compare once
 * the run loop has turned. The operation is returned unstarted, with its handlers already writing
 * into the caller's record. The record has no lock, so a test must not read it while a handler may
 * be running.
 */
#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/net/RequestOperation.hpp"

#include <memory>
#include <thread>
#include <vector>

namespace net::test {

/// What one request operation reported: how often each handler ran, with what, and on
/// which thread.
struct OperationRecord {
  int successes = 0;
  int failures = 0;
  base::Value reply;
  base::Error error;
  std::thread::id thread;
  // Total first, then written: {10, 4} means 4 of 10.
  std::vector<std::pair<std::int64_t, std::int64_t>> progress;
  bool progressAfterCompletion = false;
  bool progressOffMain = false;

  // A value above 1 means the operation completed more than once.
  int completions() const { return successes + failures; }
};

// Makes an operation whose handlers fill `record` (which must outlive it).
inline std::shared_ptr<RequestOperation> recordedOperation(std::weak_ptr<Transport> transport, UrlRequest request,
                                                           OperationRecord& record, bool withProgress = false) {
  auto operation = RequestOperation::create(std::move(transport), std::move(request));
  // Without this flag no progress handler is set, and an empty progress list then says nothing
  // about the transport.
  if (withProgress) {
    operation->setUploadProgressHandler([&record](std::int64_t total, std::int64_t written) {
      // Both flags latch: one late or off-main report leaves its mark, whatever follows.
      if (record.completions() > 0) { record.progressAfterCompletion = true; }
      if (!base::isMainThread()) { record.progressOffMain = true; }
      record.progress.emplace_back(total, written);
    });
  }
  operation->setCompletionHandlers(
      [&record](const base::Value& reply) {
        ++record.successes;
        record.reply = reply;
        record.thread = std::this_thread::get_id();
      },
      [&record](const base::Error& error) {
        ++record.failures;
        record.error = error;
        record.thread = std::this_thread::get_id();
      });
  return operation;
}

}  // namespace net::test
