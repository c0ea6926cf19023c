// User defaults with 1,000 keys: the cost of one synchronize() after every key was set
// (target: under 5 ms, fsyncs included), and of the sets alone.
#include "Platform/base/Files.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/base/UserDefaults.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kKeys = 1000;

// A fresh home in a temp directory for the whole run.
class BenchHome {
 public:
  BenchHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velotrix-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) { std::abort(); }
    dir_ = pattern;
    base::Files::setHome(dir_);
    base::UserDefaults::resetStandardForTesting();
  }
  ~BenchHome() {
    base::UserDefaults::resetStandardForTesting();
    (void)base::Files::remove(dir_);
  }

 private:
  std::filesystem::path dir_;
};

// Session-like values: texts, numbers and a flag, as the app stores them.
void setAllKeys(base::UserDefaults& defaults, int round) {
  for (int i = 0; i < kKeys; ++i) {
    std::string key = "mycityname" + std::to_string(i);
    switch (i % 3) {
      case 0:
        defaults.setObject("城市" + std::to_string(i + round), key);
        break;
      case 1:
        defaults.setInteger(i + round, key);
        break;
      default:
        defaults.setBool((i + round) % 2 == 0, key);
        break;
    }
  }
}

void BM_SynchronizeThousandKeys(benchmark::State& state) {
  base::test::TaskEnvironment env;
  BenchHome home;
  auto& defaults = base::UserDefaults::standard();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    setAllKeys(defaults, ++round);
    state.ResumeTiming();
    if (!defaults.synchronize()) { state.SkipWithError("synchronize failed"); }
  }
}
BENCHMARK(BM_SynchronizeThousandKeys)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_SetThousandKeys(benchmark::State& state) {
  base::test::TaskEnvironment env;
  BenchHome home;
  auto& defaults = base::UserDefaults::standard();
  int round = 0;
  for (auto _ : state) { setAllKeys(defaults, ++round); }
  env.runUntilIdle();
}
BENCHMARK(BM_SetThousandKeys)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
