// velotrix: until the app's screens exist, this program exercises the base layer
// on the real clock and prints what it did.
#include <cstdio>
#include <string>

#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Timer.hpp"
#include "Platform/base/Value.hpp"

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  auto reply = base::Value::parseJson(R"({"status":1,"msg":"","data":[{"cityname":"上海","cityid":"310100"}]})");
  if (!reply.ok()) {
    std::fprintf(stderr, "velotrix: %s\n", reply.error().text.c_str());
    return 1;
  }
  const base::Value& data = reply.value()["data"];
  std::printf("reply status %s, %zu city: %s (%lld)\n", reply.value()["status"].description().c_str(), data.size(),
              data.at(0)["cityname"].description().c_str(), static_cast<long long>(data.at(0)["cityid"].integerValue()));

  auto& loop = base::RunLoop::main();
  int ticks = 0;
  auto timer = base::Timer::create(0.05, /*repeats=*/true, [&] {
    std::printf("timer tick %d\n", ++ticks);
    if (ticks == 3) { loop.quit(); }
  });
  loop.post([] { std::printf("posted task ran on the main run loop\n"); });
  loop.run();
  timer->invalidate();
  std::printf("done\n");
  return 0;
}
