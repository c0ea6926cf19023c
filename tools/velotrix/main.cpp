// velotrix: until the app's screens exist, this program exercises the base layer
// on the real clock and prints what it did.
#include <cstdio>
#include <string>
#include <string_view>

#include "Platform/base/Clock.hpp"
#include "Platform/base/Dates.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/Pinyin.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/base/Timer.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/crypto/Md5.hpp"

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string_view(argv[i]) == "--home") { base::Files::setHome(argv[++i]); }
  }
  std::printf("home: %s\n", base::Files::home().c_str());

  auto reply = base::Value::parseJson(R"({"status":1,"msg":"","data":[{"cityname":"上海","cityid":"310100"}]})");
  if (!reply.ok()) {
    std::fprintf(stderr, "velotrix: %s\n", reply.error().text.c_str());
    return 1;
  }
  const base::Value city = reply.value()["data"].at(0);
  std::printf("%s\n", base::stringWithFormat("reply status %@, city %@ (%ld), pinyin %@",
                                             {reply.value()["status"], city["cityname"], city["cityid"],
                                              base::pinyin(city["cityname"].text())})
                          .c_str());

  auto& defaults = base::UserDefaults::standard();
  long long launches = defaults.objectForKey("launches").integerValue() + 1;
  defaults.setObject(launches, "launches");
  defaults.synchronize();
  std::printf("launch number %lld, stored in the user defaults\n", launches);

  base::DateFormatter formatter("yyyy年MM月dd日 HH:mm:ss EEEE");
  std::printf("now: %s\n", formatter.stringFromDate(base::Clock::current().wallNow()).c_str());
  std::printf("MD5 of \"123456\": %s\n", base::upperCase(crypto::md5Hex("123456")).c_str());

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
