#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace base {

/// A failure as it travels between layers: a code and a text for people.
struct Error {
  int code = 0;
  std::string text;
};

/// A T or an Error; the return type of every call that can fail.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Error error) : v_(std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  const T& value() const {
    assert(ok());
    return std::get<0>(v_);
  }
  T& value() {
    assert(ok());
    return std::get<0>(v_);
  }
  const Error& error() const {
    assert(!ok());
    return std::get<1>(v_);
  }
  T valueOr(T fallback) const { return ok() ? std::get<0>(v_) : std::move(fallback); }

 private:
  std::variant<T, Error> v_;
};

/// Result of a call that yields nothing on success.
struct Ok {};
using Status = Result<Ok>;

}  // namespace base
