#include "Platform/sdk/InvocationLog.hpp"

namespace sdk {

void InvocationLog::record(std::string name, base::Value arguments) {
  calls_.push_back({std::move(name), std::move(arguments)});
}

std::vector<InvocationLog::Call> InvocationLog::callsNamed(std::string_view name) const {
  std::vector<Call> out;
  for (const auto& call : calls_) {
    if (call.name == name) { out.push_back(call); }
  }
  return out;
}

size_t InvocationLog::count(std::string_view name) const {
  size_t n = 0;
  for (const auto& call : calls_) { n += call.name == name ? 1 : 0; }
  return n;
}

base::Value InvocationLog::lastArguments(std::string_view name) const {
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
    if (it->name == name) { return it->arguments; }
  }
  return {};
}

}  // namespace sdk
