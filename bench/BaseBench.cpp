// Figures for the base layer: posted tasks, JSON replies.
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/base/Value.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

void BM_MillionPostedTasks(benchmark::State& state) {
  base::test::TaskEnvironment env;
  for (auto _ : state) {
    // The total is 499,999,500,000, too large for a 32-bit int. The tasks hold a reference to it,
    // so they must all run before it leaves scope.
    long long sum = 0;
    for (int i = 0; i < 1'000'000; ++i) {
      base::RunLoop::main().post([&sum, i] { sum += i; });
    }
    // The timed part covers both posting the tasks and running them.
    env.runUntilIdle();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_MillionPostedTasks)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

std::string megabyteReply() {
  // A list reply of the server's shape: rows of dealers with texts and numbers.
  std::string rows;
  int i = 0;
  // The size is tested before a row is added, so the rows pass one million bytes by less than one
  // row.
  while (rows.size() < 1'000'000) {
    // A comma goes before each row but the first, since JSON allows no trailing comma.
    if (!rows.empty()) { rows += ','; }
    // std::to_string writes six decimals, so row 3 has the distance 1.110000.
    rows += R"({"userid":)" + std::to_string(i) + R"(,"nickname":"车友)" + std::to_string(i) + R"(","distance":)" +
            std::to_string(i * 0.37) + R"(,"usertype":2,"address":"上海市徐汇区漕溪北路)" + std::to_string(i) +
            R"(号","lat":31.19,"lng":121.43,"brands":[1,2,3],"avator":null})";
    ++i;
  }
  return R"({"status":1,"msg":"","data":[)" + rows + "]}";
}

void BM_ParseMegabyteReply(benchmark::State& state) {
  // Built outside the loop, so the timing covers parsing and destroying the result, not making the
  // text.
  const std::string reply = megabyteReply();
  for (auto _ : state) {
    auto parsed = base::Value::parseJson(reply);
    benchmark::DoNotOptimize(parsed.ok());
  }
  // Total bytes over all iterations, from which the library reports a throughput.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_ParseMegabyteReply)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The peer: nlohmann-json's own DOM parse of the same reply, no conversion.
void BM_ParseMegabyteReplyNlohmannDom(benchmark::State& state) {
  const std::string reply = megabyteReply();
  for (auto _ : state) {
    // With exceptions off, bad input would give a discarded value instead of throwing.
    auto parsed = nlohmann::json::parse(reply, nullptr, /*allow_exceptions=*/false);
    benchmark::DoNotOptimize(parsed.is_discarded());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_ParseMegabyteReplyNlohmannDom)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
