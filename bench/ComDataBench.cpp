// 1,000 sequential server calls with a 1 KB JSON reply on loopback: a ComData operation
// (fields, CommonParams from the stored session, HttpManager, RequestOperation, JSON
// reply, status dispatch, success handler) against the same form POST started directly
// on net::HttpTransport, in alternating rounds of the same run. The verdict is the ratio
// of the median per-call times; the target is <= 1.15. Pin with taskset -c N.
#include "AppCore/ComData.hpp"
#include "AppCore/DataUtils.hpp"
#include "AppCore/HttpManager.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/net/FormRequestBuilder.hpp"
#include "Platform/net/HttpTransport.hpp"
#include "tests/support/FakeProductServer.hpp"

#include <fmt/format.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Calls per side in one round. With five rounds, each side gives 5,000 samples, and the medians
// are taken over all of them together.
constexpr int kRequests = 1000;
constexpr int kRounds = 5;  // alternating, so neither side gets the warm caches alone
constexpr const char* kApi = "/commons/home/Home.quenx?behavior=getCityList";

using Clock = std::chrono::steady_clock;

double since(Clock::time_point begin) {
  return std::chrono::duration<double>(Clock::now() - begin).count();
}

// CPU time of this (the main) thread: the cost the app adds, without the network's waits.
double threadCpu() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Takes its own copy because nth_element reorders the values. The list must not be empty. For an
// even size the result is the upper of the two middle values, not their mean: of 5,000 samples,
// index 2,500, the 2,501st smallest.
double median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// Ends the process at once, so a failed or timed-out call never enters the samples.
[[noreturn]] void fail(const char* side, int i) {
  fmt::print(stderr, "{}: request {} failed\n", side, i);
  std::exit(1);
}

// One call is in flight at a time: each pass runs the main loop until a handler sets done, and
// only then starts the next. A sample therefore covers the whole trip from the call to its
// handler.
std::vector<double> throughComData() {
  std::vector<double> seconds;
  auto data = ComData::shareInstance();
  for (int i = 0; i < kRequests; ++i) {
    auto begin = Clock::now();
    bool done = false;
    bool good = false;
    // The handlers hold references to this pass's locals. That works because the pass ends only
    // once done is set, and a timeout goes to fail, which does not return.
    data->getCityListWithSuccess(
        [&](const std::shared_ptr<HttpRequest>&, const base::Value& reply) {
          done = true;
          good = reply["data"].isText();
        },
        [&](const std::shared_ptr<HttpRequest>&, const std::string&) { done = true; });
    if (!base::RunLoop::main().runUntil([&] { return done; }, 10) || !good) { fail("ComData", i); }
    seconds.push_back(since(begin));
  }
  return seconds;
}

std::vector<double> throughTransport(net::HttpTransport& transport, const net::UrlRequest& request, size_t replySize) {
  std::vector<double> seconds;
  for (int i = 0; i < kRequests; ++i) {
    auto begin = Clock::now();
    bool done = false;
    bool good = false;
    transport.start(request, {nullptr, [&](base::Result<net::UrlResponse> result) {
                                done = true;
                                // Only the status and the length are checked here; the body is not
                                // parsed, so JSON work counts on the ComData side alone.
                                good = result.ok() && result.value().status == 200 &&
                                       result.value().body.size() == replySize;
                              }});
    if (!base::RunLoop::main().runUntil([&] { return done; }, 10) || !good) { fail("transport", i); }
    seconds.push_back(since(begin));
  }
  return seconds;
}

double total(const std::vector<double>& seconds) {
  double sum = 0;
  for (double s : seconds) { sum += s; }
  return sum;
}

}  // namespace

int main() {
  net::HttpTransport::initializeCurl();  // before any thread
  base::RunLoop::main();                 // this thread is the main one

  // mkdtemp replaces the X's in place, so home holds the real path afterwards.
  std::string home = (std::filesystem::temp_directory_path() / "velotrix-bench-XXXXXX").string();
  if (!::mkdtemp(home.data())) { return 1; }
  base::Files::setHome(home);
  base::UserDefaults::resetStandardForTesting();
  // The user id and token must equal the userid and tokenid of the hand-built form below, or the
  // body comparison after the rounds fails.
  SessionStore::current().setRecord("10086", "http://img/a.png", "abcdef0123", "1", "13800000000", "阿骁");
  DataUtils::setNetworkStatus(true);

  net::test::FakeProductServer server;
  server.setWakesMainLoop(false);
  std::string reply = R"({"status":1,"msg":"ok","data":")";
  // Pads the reply to exactly 1,024 bytes: the opening is 31 long and the closing quote and brace
  // take 2, so 991 x's go between.
  reply += std::string(1024 - reply.size() - 2, 'x') + "\"}";
  server.setDefaultReply(net::test::ScriptedReply::text(200, "application/json", reply));

  // The same transport for both sides, so both reuse one warm connection.
  auto transport = net::HttpTransport::create();
  auto manager = HttpManager::shareManager();
  manager->setTransport(transport);
  manager->setBaseUrl(HttpManager::baseUrlForServer(server.baseUrl()));
  // Built once, outside the timed calls, so the direct side does not pay for encoding the form.
  auto request = net::FormRequestBuilder::formRequest(
      manager->baseUrl() + kApi,
      {{"clientType", "0"}, {"os", "ios"}, {"tokenid", "abcdef0123"}, {"userid", "10086"}, {"version", "8.400000"}});

  double directBest = 1e9;
  double comDataBest = 1e9;
  std::vector<double> directAll;
  std::vector<double> comDataAll;
  double directCpu = 0;
  double comDataCpu = 0;
  for (int round = 0; round < kRounds; ++round) {
    double cpu = threadCpu();
    auto direct = throughTransport(*transport, request, reply.size());
    directCpu += threadCpu() - cpu;
    cpu = threadCpu();
    auto facade = throughComData();
    comDataCpu += threadCpu() - cpu;
    directBest = std::min(directBest, total(direct));
    comDataBest = std::min(comDataBest, total(facade));
    directAll.insert(directAll.end(), direct.begin(), direct.end());
    comDataAll.insert(comDataAll.end(), facade.begin(), facade.end());
  }
  // ComData runs second in each round, so the server's last request is its own. Its body must
  // match the direct one byte for byte, or the ratio would compare different work.
  if (server.request(server.requestCount() - 1).body != request.body) {
    fmt::print(stderr, "the two sides sent different requests\n");
    return 1;
  }
  double ratio = median(comDataAll) / median(directAll);
  fmt::print("{} sequential calls x {} alternating rounds, {} byte reply, loopback:\n", kRequests, kRounds,
             reply.size());
  fmt::print("  HttpTransport directly: median {:6.1f} us/call   (best round {:7.1f} ms)\n", median(directAll) * 1e6,
             directBest * 1e3);
  fmt::print("  ComData -> HttpManager: median {:6.1f} us/call   (best round {:7.1f} ms)\n", median(comDataAll) * 1e6,
             comDataBest * 1e3);
  // Total CPU seconds over 5,000 calls, in microseconds: 0.5 s in all would print as 100.0 us.
  fmt::print("  main-thread CPU per call: directly {:.1f} us, through ComData {:.1f} us\n",
             directCpu / (kRounds * kRequests) * 1e6, comDataCpu / (kRounds * kRequests) * 1e6);
  // Missing the target changes only the printed word; the exit code stays 0.
  fmt::print("  ratio of medians:       {:6.2f}x (target <= 1.15x) {}\n", ratio, ratio <= 1.15 ? "ok" : "OVER TARGET");

  HttpManager::resetForTesting();
  base::UserDefaults::resetStandardForTesting();
  base::Files::setHome({});
  std::filesystem::remove_all(home);
  return 0;
}
