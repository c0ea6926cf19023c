// 1,000 sequential form POSTs with a 1 KB JSON reply on loopback: through HttpTransport
// (worker thread, multi interface, completion posted to the main loop) against plain
// libcurl easy calls on this thread, in alternating rounds of the same run. The server
// runs in a child process, so the client's CPU (this process, the transport's worker
// included) is reported apart from the server's. The verdict is the ratio of the median
// per-request times (target <= 1.5); pin with taskset -c N for figures to compare.
#include "Platform/base/RunLoop.hpp"
#include "Platform/net/FormRequestBuilder.hpp"
#include "Platform/net/HttpTransport.hpp"
#include "tests/support/FakeProductServer.hpp"

#include <curl/curl.h>
#include <fmt/format.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr int kRequests = 1000;
constexpr int kRounds = 5;  // alternating, so neither side gets the warm caches alone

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

// CPU seconds of this whole process (all its threads).
double processCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double since(Clock::time_point begin) {
  return std::chrono::duration<double>(Clock::now() - begin).count();
}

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
                                good = result.ok() && result.value().status == 200 &&
                                       result.value().body.size() == replySize;
                              }});
    if (!base::RunLoop::main().runUntil([&] { return done; }, 10) || !good) {
      fmt::print(stderr, "transport: request {} failed\n", i);
      std::exit(1);
    }
    round.seconds.push_back(since(begin));
  }
  return round;
}

std::string replyBody() {
  std::string reply = R"({"status":1,"msg":"ok","data":")";
  reply += std::string(1024 - reply.size() - 2, 'x') + "\"}";
  return reply;
}

// The child: serves until the parent closes `stop`, after writing its base URL to `ready`.
[[noreturn]] void serve(int ready, int stop) {
  base::RunLoop::main();
  net::test::FakeProductServer server;
  server.setWakesMainLoop(false);
  server.setDefaultReply(net::test::ScriptedReply::text(200, "application/json", replyBody()));
  std::string url = server.url("/velotrix-web/commons/home/Home.quenx?behavior=getCityList");
  if (::write(ready, url.data(), url.size()) != static_cast<ssize_t>(url.size())) { std::_Exit(1); }
  ::close(ready);
  char byte;
  while (::read(stop, &byte, 1) > 0) {}
  std::_Exit(0);
}

}  // namespace

int main() {
  int ready[2];
  int stop[2];
  if (::pipe(ready) != 0 || ::pipe(stop) != 0) { return 1; }
  pid_t child = ::fork();  // before any thread of ours exists
  if (child < 0) { return 1; }
  if (child == 0) {
    ::close(ready[0]);
    ::close(stop[1]);
    serve(ready[1], stop[0]);
  }
  ::close(ready[1]);
  ::close(stop[0]);
  std::string url;
  char buffer[512];
  for (ssize_t n; (n = ::read(ready[0], buffer, sizeof buffer)) > 0;) { url.append(buffer, static_cast<size_t>(n)); }
  if (url.empty()) { return 1; }

  net::HttpTransport::initializeCurl();  // before any thread
  base::RunLoop::main();                 // this thread is the main one
  const std::string reply = replyBody();
  net::UrlRequest request = net::FormRequestBuilder::formRequest(
      url,
      {{"os", "ios"}, {"version", "8.100000"}, {"clientType", "0"}, {"userid", "10086"}, {"tokenid", "abcdef0123"}});

  auto transport = net::HttpTransport::create();
  std::vector<double> plainAll;
  std::vector<double> transportAll;
  std::vector<double> plainRounds;
  std::vector<double> transportRounds;
  double plainCpu = 0;
  double transportCpu = 0;
  for (int round = 0; round < kRounds; ++round) {
    double cpu = processCpu();
    auto plain = plainCurl(request, reply.size());
    plainCpu += processCpu() - cpu;
    cpu = processCpu();
    auto through = throughTransport(*transport, request, reply.size());
    transportCpu += processCpu() - cpu;
    plainRounds.push_back(plain.total());
    transportRounds.push_back(through.total());
    plainAll.insert(plainAll.end(), plain.seconds.begin(), plain.seconds.end());
    transportAll.insert(transportAll.end(), through.seconds.begin(), through.seconds.end());
  }
  transport.reset();
  ::close(stop[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  rusage server{};
  getrusage(RUSAGE_CHILDREN, &server);
  double serverCpu = static_cast<double>(server.ru_utime.tv_sec + server.ru_stime.tv_sec) +
                     static_cast<double>(server.ru_utime.tv_usec + server.ru_stime.tv_usec) * 1e-6;

  double plainMedian = median(plainAll);
  double transportMedian = median(transportAll);
  double ratio = transportMedian / plainMedian;
  double perRequest = 1e6 / (static_cast<double>(kRounds) * kRequests);
  fmt::print("{} sequential POSTs x {} alternating rounds, {} byte reply, loopback, server in a child process:\n",
             kRequests, kRounds, reply.size());
  fmt::print(
      "  plain libcurl easy: median {:6.1f} us/request, median round {:7.1f} ms, client CPU {:5.1f} us/request\n",
      plainMedian * 1e6, median(plainRounds) * 1e3, plainCpu * perRequest);
  fmt::print(
      "  HttpTransport:      median {:6.1f} us/request, median round {:7.1f} ms, client CPU {:5.1f} us/request\n",
      transportMedian * 1e6, median(transportRounds) * 1e3, transportCpu * perRequest);
  fmt::print("  server CPU (both sides' requests): {:5.1f} us/request\n", serverCpu * perRequest / 2);
  fmt::print("  ratio of medians:   {:6.2f}x (target <= 1.5x) {}\n", ratio, ratio <= 1.5 ? "ok" : "OVER TARGET");
  return 0;
}
