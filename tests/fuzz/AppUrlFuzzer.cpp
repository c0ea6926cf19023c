// URLs handed back by WeChat, QQ and the payment app.
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/sdk/AppUrl.hpp"
#include "Platform/sdk/WeChatApi.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Keeps a copy of each response in order of arrival, so heard.back() is the latest one.
class Observer : public sdk::WeChatObserver {
 public:
  void onWeChatResponse(const sdk::WeChatResponse& response) override { heard.push_back(response); }
  std::vector<sdk::WeChatResponse> heard;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Created on the first input and never deleted, so all inputs share one environment.
  static auto* env = new base::test::TaskEnvironment;
  std::string url(reinterpret_cast<const char*>(data), size);
  auto parsed = sdk::AppUrl::parse(url);
  (void)parsed;
  auto api = sdk::WeChatApi::create();
  api->registerWeChatApp("wx0123456789abcdef", "fuzz");
  auto observer = std::make_shared<Observer>();
  api->handleWeChatURL(url, observer);
  // The scheme matches the id registered above, and the input becomes the query, so arbitrary
  // bytes reach the payment reading.
  std::string payment = "wx0123456789abcdef://pay/?" + url;
  api->handleWeChatURL(payment, observer);
  // Queued work has to finish before heard is examined.
  env->runUntilIdle();
  // A payment reads as paid only for a code that is a whole zero.
  auto query = sdk::AppUrl::parse(payment).query;
  // errCode wins over ret when both are present.
  auto code = query.count("errCode") ? query["errCode"] : query.count("ret") ? query["ret"] : std::string("none");
  // One leading sign is allowed, then at least one digit, all zeros: "0" and "-00" pass, while "",
  // "+", "0x" and "none" do not.
  bool zero = !code.empty() &&
              code.find_first_not_of("0", code[0] == '-' || code[0] == '+' ? 1 : 0) == std::string::npos &&
              code.size() > (code[0] == '-' || code[0] == '+' ? 1u : 0u);
  if (observer->heard.empty() || (observer->heard.back().errCode == 0 && !zero)) { std::abort(); }
  return 0;
}
