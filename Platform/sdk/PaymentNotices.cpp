#include "Platform/sdk/PaymentNotices.hpp"

#include "Platform/base/Files.hpp"
#include "Platform/net/FormEncoding.hpp"
#include "Platform/net/HttpTransport.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

namespace sdk {

namespace {

using NoticesJson = nlohmann::json;

constexpr int kNoticesFileVersion = 1;

// The merchant's server took the notice: "success" as payment services expect, or the
// JSON reply of a server that answers {"status": 1} for done.
bool noticeTaken(const net::UrlResponse& reply) {
  if (reply.status < 200 || reply.status > 299) { return false; }
  std::string_view body = reply.body;
  while (!body.empty() && std::isspace(static_cast<unsigned char>(body.back()))) { body.remove_suffix(1); }
  while (!body.empty() && std::isspace(static_cast<unsigned char>(body.front()))) { body.remove_prefix(1); }
  if (body == "success") { return true; }
  const auto parsed = NoticesJson::parse(body, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) { return false; }
  const auto status = parsed.find("status");
  if (status == parsed.end()) { return false; }
  if (status->is_number_integer()) { return status->get<long long>() == 1; }
  return status->is_string() && status->get<std::string>() == "1";
}

// Whether the merchant's server itself answered: a server that is down, overloaded or
// behind a redirect has not said anything about the notice yet.
bool merchantAnswered(const base::Result<net::UrlResponse>& reply) {
  if (!reply.ok()) { return false; }
  const int status = reply.value().status;
  constexpr int kRequestTimeout = 408;
  constexpr int kTooManyRequests = 429;
  return status >= 200 && status < 500 && (status < 300 || status >= 400) && status != kRequestTimeout &&
         status != kTooManyRequests;
}

void reportNotices(const std::filesystem::path& file, const std::string& problem) {
  std::fprintf(stderr, "velotrix: payment notices %s: %s\n", file.string().c_str(), problem.c_str());
}

std::string noticeText(const NoticesJson& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool noticeFlag(const NoticesJson& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

// A count or status of at least 0; -1 where it is missing, negative or past any real one.
int noticeInteger(const NoticesJson& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) { return -1; }
  const auto v = it->get<long long>();
  return v < 0 || v > 1'000'000'000 ? -1 : static_cast<int>(v);
}

}  // namespace

std::shared_ptr<PaymentNotices> PaymentNotices::create(std::filesystem::path file) {
  std::shared_ptr<PaymentNotices> notices(new PaymentNotices(std::move(file)));
  notices->load();
  return notices;
}

PaymentNotices::PaymentNotices(std::filesystem::path file) : file_(std::move(file)) {}

PaymentNotices::~PaymentNotices() {
  for (auto& entry : entries_) { entry.retry.cancel(); }
}

void PaymentNotices::load() {
  // Nothing writes the file before the load, so a temp file there is from a killed write.
  base::Files::removeStaleTempFiles(file_);
  if (!base::Files::exists(file_)) { return; }
  const auto text = base::Files::readFile(file_);
  std::string problem;
  NoticesJson root;
  if (!text.ok()) {
    problem = "unreadable (" + text.error().text + ")";
  } else {
    root = NoticesJson::parse(text.value(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object() || noticeInteger(root, "version") != kNoticesFileVersion ||
        !root.contains("notices") || !root["notices"].is_array()) {
      problem = "corrupt (not a version 1 notices file)";
    }
  }
  if (!problem.empty()) {
    // It may hold paid notices a person can still recover: kept, never written over.
    const auto aside = base::Files::moveAside(file_, "broken");
    if (aside.ok()) {
      reportNotices(file_, problem + "; kept as " + aside.value().filename().string() + ", a new file starts");
    } else {
      unwritable_ = true;
      reportNotices(file_, problem + "; not moved aside (" + aside.error().text + "), so nothing is written to it");
    }
    return;
  }
  for (const auto& item : root["notices"]) {
    if (!item.is_object()) { continue; }
    // Files written before refusals were counted apart have no "refusals" nor "givenUp":
    // their "attempts" mixes refusals with sends nobody answered, so none is held against them.
    Notice notice{noticeText(item, "url"),
                  noticeText(item, "out_trade_no"),
                  noticeText(item, "trade_no"),
                  noticeText(item, "total_fee"),
                  noticeInteger(item, "resultStatus"),
                  noticeInteger(item, "attempts"),
                  item.contains("refusals") ? noticeInteger(item, "refusals") : 0,
                  noticeFlag(item, "givenUp")};
    // One that cannot be sent or told apart from another is dropped, not sent forever.
    if (notice.url.empty() || notice.tradeNo.empty() || find(notice.tradeNo) || notice.resultStatus < 0 ||
        notice.attempts < 0 || notice.refusals < 0) {
      reportNotices(file_, "dropped a notice that cannot be sent (" + notice.tradeNo + ")");
      continue;
    }
    notice.givenUp = notice.givenUp || notice.refusals >= kAttempts;
    entries_.push_back(Entry{std::move(notice), false, 0, {}, nullptr});
  }
}

base::Status PaymentNotices::save() const {
  NoticesJson list = NoticesJson::array();
  for (const auto& entry : entries_) {
    const Notice& n = entry.notice;
    list.push_back({{"url", n.url},
                    {"out_trade_no", n.outTradeNo},
                    {"trade_no", n.tradeNo},
                    {"total_fee", n.totalFee},
                    {"resultStatus", n.resultStatus},
                    {"attempts", n.attempts},
                    {"refusals", n.refusals},
                    {"givenUp", n.givenUp}});
  }
  const NoticesJson root{{"version", kNoticesFileVersion}, {"notices", std::move(list)}};
  return base::Files::writeAtomically(file_, root.dump(2, ' ', false, NoticesJson::error_handler_t::replace));
}

base::Status PaymentNotices::add(Notice notice, std::function<void()> firstDone) {
  base::assertMainThread();
  if (notice.tradeNo.empty() || find(notice.tradeNo)) { return base::Error{EINVAL, "a notice needs a new trade_no"}; }
  if (unwritable_) { return base::Error{EIO, "the notices file holds what could not be read: " + file_.string()}; }
  const std::string tradeNo = notice.tradeNo;
  entries_.push_back(Entry{std::move(notice), false, 0, {}, std::move(firstDone)});
  // On disk before anyone hears of the payment: the app may quit at any moment after.
  if (auto saved = save(); !saved.ok()) {
    entries_.pop_back();
    reportNotices(file_, "not written (" + saved.error().text + ")");
    return saved;
  }
  send(tradeNo);
  return base::Ok{};
}

void PaymentNotices::resendNow() {
  base::assertMainThread();
  std::vector<std::string> waiting;
  for (const auto& entry : entries_) {
    if (!entry.inFlight && !entry.notice.givenUp) { waiting.push_back(entry.notice.tradeNo); }
  }
  for (const auto& tradeNo : waiting) { send(tradeNo); }
}

std::vector<PaymentNotices::Notice> PaymentNotices::notices() const {
  std::vector<Notice> out;
  for (const auto& entry : entries_) { out.push_back(entry.notice); }
  return out;
}

PaymentNotices::Entry* PaymentNotices::find(const std::string& tradeNo) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&tradeNo](const Entry& entry) { return entry.notice.tradeNo == tradeNo; });
  return it == entries_.end() ? nullptr : &*it;
}

void PaymentNotices::send(const std::string& tradeNo) {
  Entry* entry = find(tradeNo);
  if (!entry || entry->inFlight || entry->notice.givenUp) { return; }
  entry->retry.cancel();
  entry->inFlight = true;
  ++entry->sendsThisRun;
  ++sending_;
  const Notice& n = entry->notice;
  net::UrlRequest request;
  request.url = n.url;
  request.setHeader("Content-Type", "application/x-www-form-urlencoded");
  request.body = net::formEncode({{"out_trade_no", n.outTradeNo},
                                  {"trade_no", n.tradeNo},
                                  {"total_fee", n.totalFee},
                                  {"resultStatus", std::to_string(n.resultStatus)}});
  if (!transport_) { transport_ = net::HttpTransport::create(); }
  net::TransferHandlers handlers;
  // A send on its way keeps the queue, so its answer is recorded and its callback runs.
  handlers.completion = [self = shared_from_this(), tradeNo](base::Result<net::UrlResponse> reply) {
    self->sent(tradeNo, reply);
  };
  transport_->start(std::move(request), std::move(handlers));
}

void PaymentNotices::sent(const std::string& tradeNo, const base::Result<net::UrlResponse>& reply) {
  --sending_;
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&tradeNo](const Entry& entry) { return entry.notice.tradeNo == tradeNo; });
  if (it == entries_.end()) { return; }
  it->inFlight = false;
  ++it->notice.attempts;
  auto firstDone = std::exchange(it->firstDone, nullptr);
  const bool answered = merchantAnswered(reply);
  if (answered && noticeTaken(reply.value())) {
    entries_.erase(it);
  } else if (answered && ++it->notice.refusals >= kAttempts) {
    it->notice.givenUp = true;
    reportNotices(file_, "gave up the notice of " + it->notice.outTradeNo + " (" + tradeNo + ") after " +
                             std::to_string(it->notice.refusals) + " refusals; kept in the file");
  } else {
    const double wait = std::min(kLongestWaitSeconds, kFirstRetrySeconds * std::ldexp(1.0, it->sendsThisRun - 1));
    it->retry = base::RunLoop::main().postDelayed(wait, [weak = weak_from_this(), tradeNo] {
      if (auto self = weak.lock()) { self->send(tradeNo); }
    });
  }
  // Should this write fail, the file keeps the notice as it was: it goes again at the next
  // launch, and the merchant takes a repeat as such.
  if (auto saved = save(); !saved.ok()) { reportNotices(file_, "not written (" + saved.error().text + ")"); }
  if (firstDone) { firstDone(); }
}

}  // namespace sdk
