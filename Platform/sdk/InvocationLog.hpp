#pragma once

#include "Platform/base/Value.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace sdk {

/// The SDK calls a stand-in received, in order, with their arguments, for tests and the
/// automation driver to read back.
class InvocationLog {
 public:
  struct Call {
    std::string name;
    base::Value arguments;  // a dictionary of the arguments that matter
  };

  void record(std::string name, base::Value arguments = base::Value::dictionary());
  const std::vector<Call>& calls() const { return calls_; }
  std::vector<Call> callsNamed(std::string_view name) const;
  size_t count(std::string_view name) const;
  // The arguments of the latest call of that name; missing when there was none.
  base::Value lastArguments(std::string_view name) const;
  void clear() { calls_.clear(); }

 private:
  std::vector<Call> calls_;
};

}  // namespace sdk
