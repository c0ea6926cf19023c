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
struct UrlResponse;
}  // namespace net

namespace sdk {

/// The payment stand-in's notices to merchants' servers, kept in one JSON file until each
/// is taken, so that a paid order is reported even when the app quits before the
/// merchant's server is back. A notice is on disk before add() returns; it is sent at
/// once, again after a growing wait (at most kLongestWaitSeconds) while the merchant does
/// not take it (HTTP 2xx answering "success", or a JSON object whose "status" is 1), and on
/// resendNow() (at launch, for what an earlier run left, and when the network is back). A
/// send the merchant never answered (no connection, a time-out, HTTP 5xx, 408, 429 or a
/// redirect) costs nothing: such a notice goes on for as long as it takes. Only the
/// merchant's own refusals (any other answer) count, across launches; the kAttempts-th
/// gives the notice up: it is reported on standard error and stays in the file marked
/// "givenUp", never sent again. A taken notice leaves the file and is not sent again. When
/// the queue goes, its waits go with it; a send on its way still ends (its first-send
/// callback runs and the file records the merchant's answer). One queue per file at a
/// time. Main-thread only.
class PaymentNotices : public std::enable_shared_from_this<PaymentNotices> {
 public:
  struct Notice {
    std::string url;  // the merchant's "notify_url"
    std::string outTradeNo;
    std::string tradeNo;  // the payment's own number: every send of the notice carries it
    std::string totalFee;
    int resultStatus = 0;
    int attempts = 0;      // sends so far, across launches, answered or not
    int refusals = 0;      // the merchant's refusals so far, across launches
    bool givenUp = false;  // refused kAttempts times: kept, never sent again
  };

  // The merchant's refusals that give a notice up.
  static constexpr int kAttempts = 12;
  static constexpr double kFirstRetrySeconds = 2;
  static constexpr double kLongestWaitSeconds = 600;

  // Reads what `file` holds. A missing file holds nothing; one that cannot be read as
  // notices (unreadable, corrupt, another version) is moved aside to "<file>.broken" (or
  // "<file>.broken-2", ...), reported on standard error, and a new file starts; should it
  // not move, nothing is written over it and add() fails. Nothing goes before resendNow().
  static std::shared_ptr<PaymentNotices> create(std::filesystem::path file);
  ~PaymentNotices();
  PaymentNotices(const PaymentNotices&) = delete;
  PaymentNotices& operator=(const PaymentNotices&) = delete;

  // Stores the notice and sends it; `firstDone` runs once its first send has ended,
  // whatever the merchant said. An error, with nothing stored or sent, when the file
  // cannot be written (or holds what could not be read and moved aside).
  base::Status add(Notice notice, std::function<void()> firstDone);
  // Sends every notice waiting for its next try now; one on its way, or given up, is left.
  void resendNow();
  // What is stored, in the order paid, those given up included.
  std::vector<Notice> notices() const;
  bool isSending() const { return sending_ > 0; }
  // The notices go through this transport (a libcurl one unless given).
  void setTransport(std::shared_ptr<net::Transport> transport) { transport_ = std::move(transport); }

 private:
  struct Entry {
    Notice notice;
    bool inFlight = false;
    int sendsThisRun = 0;  // the next wait grows with them
    base::CancelHandle retry;
    std::function<void()> firstDone;
  };

  explicit PaymentNotices(std::filesystem::path file);
  void load();
  base::Status save() const;
  void send(const std::string& tradeNo);
  void sent(const std::string& tradeNo, const base::Result<net::UrlResponse>& reply);
  Entry* find(const std::string& tradeNo);

  std::filesystem::path file_;
  std::shared_ptr<net::Transport> transport_;
  std::vector<Entry> entries_;
  bool unwritable_ = false;  // the file could not be read nor moved aside
  int sending_ = 0;
};

}  // namespace sdk
