// 1,000 sequential form POSTs with a 1 KB JSON reply on loopback: through HttpTransport
// (worker thread, multi interface, completion posted to the main loop) against plain
// libcurl easy calls on this thread. Prints both and the ratio; the target is <= 1.5.
// The transport adds two thread hand-offs per request; on a busy or virtual machine their
// cost depends on where the scheduler puts the threads, so compare a run pinned to one
// CPU (taskset -c 0) to see the transport's own cost.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <fmt/format.h>

#include "Platform/base/RunLoop.hpp"
#include "Platform/net/FormRequestBuilder.hpp"
#include "Platform/net/HttpTransport.hpp"
#include "tests/support/FakeProductServer.hpp"

namespace {

constexpr int kRequests = 1000;
constexpr int kRounds = 5;  // best of, alternating, so neither side gets the warm caches alone

using Clock = std::chrono::steady_clock;

// Seconds per request of one round; their sum is the round's time.
struct Round {
  std::vector<double> seconds;
  double total() const {
    double sum = 0;
    for (double s : seconds) { sum += s; }
    return sum;
  }
};

double since(Clock::time_point begin) { return std::chrono::duration<double>(Clock::now() - begin).count(); }

double median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

size_t appendTo(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// One round of plain easy-handle POSTs; one handle, so connections are reused as the
// transport reuses its own.
Round plainCurl(const net::UrlRequest& request, size_t replySize) {
  CURL* easy = curl_easy_init();
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, ("Content-Type: " + request.contentType()).c_str());
  headers = curl_slist_append(headers, "Expect:");
  std::string reply;
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendTo);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 10000L);
  Round round;
  for (int i = 0; i < kRequests; ++i) {
    auto begin = Clock::now();
    reply.clear();
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    CURLcode code = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK || status != 200 || reply.size() != replySize) {
      fmt::print(stderr, "plain curl: request {} failed\n", i);
      std::exit(1);
    }
    round.seconds.push_back(since(begin));
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);
  return round;
}

Round throughTransport(net::HttpTransport& transport, const net::UrlRequest& request, size_t replySize) {
  Round round;
  for (int i = 0; i < kRequests; ++i) {
    auto begin = Clock::now();
    bool done = false;
    bool good = false;
    transport.start(request, {nullptr, [&](base::Result<net::UrlResponse> result) {
                                done = true;
                                good = result.ok() && result.value().status == 200 && result.value().body.size() == replySize;
                              }});
    if (!base::RunLoop::main().runUntil([&] { return done; }, 10) || !good) {
      fmt::print(stderr, "transport: request {} failed\n", i);
      std::exit(1);
    }
    round.seconds.push_back(since(begin));
  }
  return round;
}

}  // namespace

int main() {
  net::HttpTransport::initializeCurl();  // before any thread
  base::RunLoop::main();                 // this thread is the main one

  net::test::FakeProductServer server;
  server.setWakesMainLoop(false);
  std::string reply = R"({"status":1,"msg":"ok","data":")";
  reply += std::string(1024 - reply.size() - 2, 'x') + "\"}";
  server.setDefaultReply(net::test::ScriptedReply::text(200, "application/json", reply));
  auto request = net::FormRequestBuilder::formRequest(
      server.url("/velotrix-web/commons/home/Home.quenx?behavior=getCityList"),
      {{"os", "ios"}, {"version", "8.100000"}, {"clientType", "0"}, {"userid", "10086"}, {"tokenid", "abcdef0123"}});

  auto transport = net::HttpTransport::create();
  double plainBest = 1e9;
  double transportBest = 1e9;
  std::vector<double> plainAll;
  std::vector<double> transportAll;
  for (int round = 0; round < kRounds; ++round) {
    auto plain = plainCurl(request, reply.size());
    auto through = throughTransport(*transport, request, reply.size());
    plainBest = std::min(plainBest, plain.total());
    transportBest = std::min(transportBest, through.total());
    plainAll.insert(plainAll.end(), plain.seconds.begin(), plain.seconds.end());
    transportAll.insert(transportAll.end(), through.seconds.begin(), through.seconds.end());
  }
  double ratio = transportBest / plainBest;
  double plainMedian = median(plainAll);
  double transportMedian = median(transportAll);
  fmt::print("{} sequential POSTs, {} byte reply, loopback (best of {} rounds):\n", kRequests, reply.size(), kRounds);
  fmt::print("  plain libcurl easy: {:8.1f} ms   median {:6.1f} us/request\n", plainBest * 1e3, plainMedian * 1e6);
  fmt::print("  HttpTransport:      {:8.1f} ms   median {:6.1f} us/request\n", transportBest * 1e3,
             transportMedian * 1e6);
  fmt::print("  ratio:              {:8.2f}x   median {:6.2f}x   (target <= 1.5x) {}\n", ratio,
             transportMedian / plainMedian, ratio <= 1.5 ? "ok" : "OVER TARGET");
  return 0;
}
