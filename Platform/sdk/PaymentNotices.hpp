#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/base/RunLoop.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace net {
class Transport;
}  // namespace net

namespace sdk {

/// The payment stand-in's notices to merchants' servers, kept in one JSON file until each
/// is taken, so that a paid order is reported even when the app quits before the
/// merchant's server is back. A notice is on disk before add() returns; it is sent at
/// once, again after a growing wait while the merchant does not take it (HTTP 2xx
/// answering "success", or a JSON object whose "status" is 1), and on resendNow() (at
/// launch, for what an earlier run left, and when the network is back), up to kAttempts
/// sends in all, counted across launches, so a notice the merchant keeps refusing ends. A
/// taken notice leaves the file and is not sent again. When the queue goes, its waits go with
/// it; a send on its way still ends (its first-send callback runs and the file records
/// the merchant's answer). One queue per file at a time. Main-thread only.
class PaymentNotices : public std::enable_shared_from_this<PaymentNotices> {
 public:
  struct Notice {
    std::string url;  // the merchant's "notify_url"
    std::string outTradeNo;
    std::string tradeNo;  // the payment's own number: every send of the notice carries it
    std::string totalFee;
    int resultStatus = 0;
    int attempts = 0;  // sends so far, across launches
  };

  static constexpr int kAttempts = 12;
  static constexpr double kFirstRetrySeconds = 2;
  static constexpr double kLongestWaitSeconds = 600;

  // Reads what `file` holds (a missing file holds nothing; an unreadable or corrupt one is
  // reported on standard error and read as empty). Nothing goes before resendNow().
  static std::shared_ptr<PaymentNotices> create(std::filesystem::path file);
  ~PaymentNotices();
  PaymentNotices(const PaymentNotices&) = delete;
  PaymentNotices& operator=(const PaymentNotices&) = delete;

  // Stores the notice and sends it; `firstDone` runs once its first send has ended,
  // whatever the merchant said. An error, with nothing stored or sent, when the file
  // cannot be written.
  base::Status add(Notice notice, std::function<void()> firstDone);
  // Sends every notice waiting for its next try now; one on its way is left to finish.
  void resendNow();
  // What is stored, in the order paid.
  std::vector<Notice> notices() const;
  bool isSending() const { return sending_ > 0; }
  // The notices go through this transport (a libcurl one unless given).
  void setTransport(std::shared_ptr<net::Transport> transport) { transport_ = std::move(transport); }

 private:
  struct Entry {
    Notice notice;
    bool inFlight = false;
    base::CancelHandle retry;
    std::function<void()> firstDone;
  };

  explicit PaymentNotices(std::filesystem::path file);
  void load();
  base::Status save() const;
  void send(const std::string& tradeNo);
  void sent(const std::string& tradeNo, bool accepted);
  Entry* find(const std::string& tradeNo);

  std::filesystem::path file_;
  std::shared_ptr<net::Transport> transport_;
  std::vector<Entry> entries_;
  int sending_ = 0;
};

}  // namespace sdk
