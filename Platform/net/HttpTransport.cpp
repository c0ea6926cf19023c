#include "Platform/net/HttpTransport.hpp"

#include "Platform/base/BeforeExit.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/net/CurlLibrary.hpp"
#include "Platform/net/JsonReplyReader.hpp"

#include <fmt/format.h>

#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace net {

namespace {

// Nothing the product server sends comes near this; a reply past it is not ours.
constexpr size_t kMaxReplyBytes = size_t{64} << 20;
// Easy handles kept for reuse: making one per request costs as much as a loopback round trip.
constexpr size_t kSpareHandles = 8;

const CurlLibrary& curl() {
  return CurlLibrary::get();
}

// One transfer as the worker sees it; touched by the worker thread only.
struct Job {
  TransferId id = 0;
  UrlRequest request;
  long timeoutMs = 0;
  bool reportsProgress = false;
  std::weak_ptr<PendingTransfers> book;

  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  std::string reply;
  bool replyTooLarge = false;
  curl_off_t lastWritten = 0;
  char errorText[CURL_ERROR_SIZE] = {};

  Job() = default;
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;
  ~Job() {  // the worker has taken the easy handle back by now
    if (headerList) { curl().curl_slist_free_all(headerList); }
  }
};

size_t onReplyData(char* data, size_t size, size_t count, void* user) {
  auto* job = static_cast<Job*>(user);
  size_t bytes = size * count;
  if (job->reply.size() + bytes > kMaxReplyBytes) {
    job->replyTooLarge = true;
    return 0;  // curl ends the transfer with CURLE_WRITE_ERROR
  }
  job->reply.append(data, bytes);
  return bytes;
}

int onTransferProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
  auto* job = static_cast<Job*>(user);
  if (uploaded > job->lastWritten) {  // curl calls often; only news is posted
    job->lastWritten = uploaded;
    PendingTransfers::progressLater(job->book, job->id, static_cast<std::int64_t>(job->request.body.size()),
                                    static_cast<std::int64_t>(uploaded));
  }
  return 0;
}

bool hasLineBreak(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

base::Error errorFor(CURLcode code, const Job& job) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return {kTransferTimedOut, fmt::format("timed out after {:g} s", job.timeoutMs / 1000.0)};
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return {kTransferCannotConnect, job.errorText[0] ? job.errorText : curl().curl_easy_strerror(code)};
    case CURLE_ABORTED_BY_CALLBACK:
      return {kTransferCancelled, "cancelled"};
    default:
      if (job.replyTooLarge) { return {kTransferFailed, fmt::format("reply larger than {} bytes", kMaxReplyBytes)}; }
      return {kTransferFailed, job.errorText[0] ? job.errorText : curl().curl_easy_strerror(code)};
  }
}

}  // namespace

/// The curl side: a thread that owns the multi handle and every easy handle; the main
/// thread only hands it jobs and cancels through a locked inbox and wakes it.
class HttpTransport::Worker {
 public:
  Worker() : multi_(curl().curl_multi_init()) {
    thread_ = std::thread([this] { run(); });  // joined in the destructor: cannot outlive us
  }

  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    curl().curl_multi_wakeup(multi_);
    thread_.join();
    curl().curl_multi_cleanup(multi_);
    for (CURL* easy : spare_) { curl().curl_easy_cleanup(easy); }
  }

  void add(std::unique_ptr<Job> job) {
    {
      std::lock_guard lock(mutex_);
      incoming_.push_back(std::move(job));
    }
    curl().curl_multi_wakeup(multi_);
  }

  void cancel(TransferId id) {
    {
      std::lock_guard lock(mutex_);
      cancels_.push_back(id);
    }
    curl().curl_multi_wakeup(multi_);
  }

 private:
  void run() {
    for (;;) {
      std::vector<std::unique_ptr<Job>> added;
      std::vector<TransferId> cancels;
      {
        std::lock_guard lock(mutex_);
        if (stop_) { break; }
        added.swap(incoming_);
        cancels.swap(cancels_);
      }
      for (auto& job : added) { begin(std::move(job)); }  // before cancels: one may name a job just added
      for (TransferId id : cancels) { drop(id); }
      int stillRunning = 0;
      curl().curl_multi_perform(multi_, &stillRunning);
      collectFinished();
      curl().curl_multi_poll(multi_, nullptr, 0, /*timeout_ms=*/1000, nullptr);  // curl shortens it to its own timers
    }
    for (auto& entry : running_) { retire(*entry.second); }
    running_.clear();
  }

  // Takes the job's handle off the multi handle and keeps it for the next job.
  void retire(Job& job) {
    curl().curl_multi_remove_handle(multi_, job.easy);
    if (spare_.size() < kSpareHandles) {
      curl().curl_easy_reset(job.easy);
      spare_.push_back(job.easy);
    } else {
      curl().curl_easy_cleanup(job.easy);
    }
    job.easy = nullptr;
  }

  void begin(std::unique_ptr<Job> job) {
    if (!spare_.empty()) {
      job->easy = spare_.back();
      spare_.pop_back();
    } else {
      job->easy = curl().curl_easy_init();
    }
    if (!job->easy) {
      PendingTransfers::completeLater(job->book, job->id, base::Error{kTransferFailed, "cannot make a curl handle"});
      return;
    }
    CURL* easy = job->easy;
    const UrlRequest& request = job->request;
    curl().curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl().curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl().curl_easy_setopt(easy, CURLOPT_PRIVATE, job.get());
    curl().curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, job->errorText);
    curl().curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, job->timeoutMs);
    // Server data may carry URLs: never let one reach local files or other protocols.
    curl().curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl().curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl().curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl().curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl().curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl().curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onReplyData);
    curl().curl_easy_setopt(easy, CURLOPT_WRITEDATA, job.get());
    if (job->reportsProgress) {
      curl().curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
      curl().curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onTransferProgress);
      curl().curl_easy_setopt(easy, CURLOPT_XFERINFODATA, job.get());
    }
    if (request.method == "GET") {
      curl().curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
      if (request.method != "POST") { curl().curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str()); }
      curl().curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl().curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      curl().curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());  // the job keeps the body alive
    }
    for (const auto& [name, value] : request.headers) {
      job->headerList = curl().curl_slist_append(job->headerList, (name + ": " + value).c_str());
    }
    // No "Expect: 100-continue" round trip before large bodies.
    job->headerList = curl().curl_slist_append(job->headerList, "Expect:");
    curl().curl_easy_setopt(easy, CURLOPT_HTTPHEADER, job->headerList);

    if (curl().curl_multi_add_handle(multi_, easy) != CURLM_OK) {
      curl().curl_easy_cleanup(easy);
      PendingTransfers::completeLater(job->book, job->id, base::Error{kTransferFailed, "cannot start the transfer"});
      return;
    }
    TransferId id = job->id;
    running_.emplace(id, std::move(job));
  }

  void drop(TransferId id) {
    auto it = running_.find(id);
    if (it == running_.end()) { return; }  // finished already; the main side has settled it
    retire(*it->second);
    running_.erase(it);
  }

  void collectFinished() {
    int left = 0;
    while (CURLMsg* message = curl().curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) { continue; }
      CURLcode code = message->data.result;  // the message dies with remove_handle below
      Job* raw = nullptr;
      curl().curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
      auto it = raw ? running_.find(raw->id) : running_.end();
      if (it == running_.end()) { continue; }
      std::unique_ptr<Job> job = std::move(it->second);
      running_.erase(it);
      report(*job, code);  // reads the handle's info before retire() resets it
      retire(*job);
    }
  }

  static void report(Job& job, CURLcode code) {
    if (code != CURLE_OK) {
      PendingTransfers::completeLater(job.book, job.id, errorFor(code, job));
      return;
    }
    if (job.reportsProgress) {  // the last progress call may have come before the last bytes went
      curl_off_t uploaded = 0;
      curl().curl_easy_getinfo(job.easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);
      if (uploaded > job.lastWritten) {
        job.lastWritten = uploaded;
        PendingTransfers::progressLater(job.book, job.id, static_cast<std::int64_t>(job.request.body.size()),
                                        static_cast<std::int64_t>(uploaded));
      }
    }
    UrlResponse response;
    long status = 0;
    curl().curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    char* contentType = nullptr;
    curl().curl_easy_getinfo(job.easy, CURLINFO_CONTENT_TYPE, &contentType);
    if (contentType) { response.contentType = contentType; }
    response.body = std::move(job.reply);
    // Parsed here, on the transfer's thread: a 50 MB reply took seconds of the main thread.
    if (job.request.readJsonReply) { response.json = JsonReplyReader::read(response); }
    PendingTransfers::completeLater(job.book, job.id, std::move(response));
  }

  std::mutex mutex_;
  std::vector<std::unique_ptr<Job>> incoming_;
  std::vector<TransferId> cancels_;
  bool stop_ = false;

  CURLM* multi_;
  std::map<TransferId, std::unique_ptr<Job>> running_;  // worker thread only
  std::vector<CURL*> spare_;                            // worker thread only
  std::thread thread_;
};

bool HttpTransport::initializeCurl() {
  return curl().loaded;
}

std::shared_ptr<HttpTransport> HttpTransport::create() {
  return create(Options{});
}

std::shared_ptr<HttpTransport> HttpTransport::create(Options options) {
  std::shared_ptr<HttpTransport> transport(new HttpTransport(options));
  // The worker parses replies: it must be gone before the program's statics are.
  base::registerStopBeforeExit(transport, [weak = std::weak_ptr<HttpTransport>(transport)] {
    if (auto self = weak.lock()) { self->shutdown(); }
  });
  return transport;
}

HttpTransport::HttpTransport(Options options) : options_(options), pending_(std::make_shared<PendingTransfers>()) {}

HttpTransport::~HttpTransport() {
  worker_.reset();   // nothing is on the wire after this
  pending_.reset();  // posts the failures of what was pending
}

void HttpTransport::shutdown() {
  base::assertMainThread();
  stopped_ = true;
  worker_.reset();
}

TransferId HttpTransport::start(UrlRequest request, TransferHandlers handlers) {
  base::assertMainThread();
  bool reportsProgress = static_cast<bool>(handlers.uploadProgress);
  TransferId id = pending_->add(std::move(handlers));
  if (!curl().loaded) {
    PendingTransfers::completeLater(pending_, id, base::Error{kTransferFailed, "no HTTP library: " + curl().error});
    return id;
  }
  if (stopped_) {
    PendingTransfers::completeLater(pending_, id, base::Error{kTransferTransportGone, "the transport has stopped"});
    return id;
  }
  for (const auto& [name, value] : request.headers) {
    if (hasLineBreak(name) || hasLineBreak(value)) {
      PendingTransfers::completeLater(pending_, id, base::Error{kTransferFailed, "header with a line break: " + name});
      return id;
    }
  }
  auto job = std::make_unique<Job>();
  job->id = id;
  job->timeoutMs =
      std::max(1L, static_cast<long>(std::lround(request.timeoutSeconds * options_.timeoutScale * 1000.0)));
  job->request = std::move(request);
  job->reportsProgress = reportsProgress;
  job->book = pending_;
  if (!worker_) { worker_ = std::make_unique<Worker>(); }
  worker_->add(std::move(job));
  return id;
}

void HttpTransport::cancel(TransferId id) {
  base::assertMainThread();
  if (pending_->cancel(id) && worker_) { worker_->cancel(id); }
}

}  // namespace net
