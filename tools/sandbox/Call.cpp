/*
 * Turns the string fields of a request into checked, typed values. Each typed getter goes through
 * raw(), directly or by way of another getter, and then applies its own limits. Failures do not
 * throw: reject() records the problem and the getter returns a fallback, so a caller must check
 * for a recorded problem before acting on the values.
 */
#include "tools/sandbox/Call.hpp"

#include "Platform/base/Strings.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace sandbox {

namespace {

// What a user reads for a field the app sent wrong: the app's fault, never theirs.
constexpr const char* kMissing = "请求不完整，请更新应用后重试";
constexpr const char* kMalformed = "请求有误，请重试";
constexpr const char* kTooLong = "填写的内容太长";
constexpr const char* kWrong = "填写的内容有误";

}  // namespace

void Call::reject(std::string message, std::string detail) {
  // The first failure wins, so later ones cannot overwrite the message or the detail.
  if (problem_) { return; }
  // The message is copied here, not moved, because the next line still needs it.
  problem_ = detail.empty() ? message : std::move(detail);
  message_ = std::move(message);
}

const std::string* Call::raw(std::string_view name, bool required) {
  auto [first, last] = fields_.equal_range(std::string(name));
  if (first == last) {
    if (required) { reject(kMissing, fmt::format("缺少参数 {}", name)); }
    return nullptr;
  }
  if (std::next(first) != last) {
    reject(kMalformed, fmt::format("参数 {} 重复", name));
    return nullptr;
  }
  if (!base::isValidUtf8(first->second)) {
    reject(kMalformed, fmt::format("参数 {} 不是有效的 UTF-8 文本", name));
    return nullptr;
  }
  return &first->second;
}

std::string Call::text(std::string_view name, size_t maxBytes) {
  auto value = optionalText(name, maxBytes);
  // An empty optional can also mean raw() or the length check refused the field; only a truly
  // absent one is reported here. A present but empty field passes.
  if (!value && !fields_.count(std::string(name))) { reject(kMissing, fmt::format("缺少参数 {}", name)); }
  return value.value_or("");
}

std::optional<std::string> Call::optionalText(std::string_view name, size_t maxBytes) {
  const std::string* value = raw(name, /*required=*/false);
  if (!value) { return std::nullopt; }
  // The limit counts bytes: at 30, ten Chinese characters of three bytes each fit.
  if (value->size() > maxBytes) {
    reject(kTooLong, fmt::format("参数 {} 太长（最多 {} 字节）", name, maxBytes));
    return std::nullopt;
  }
  return *value;
}

std::int64_t Call::integer(std::string_view name, std::int64_t min, std::int64_t max) {
  const std::string* value = raw(name, /*required=*/true);
  if (!value) { return min; }
  std::int64_t n = 0;
  auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), n);
  // Range is tested before trailing characters: with max 100, "500x" is out of range but "50x" is
  // not an integer.
  if (ec == std::errc::result_out_of_range || (ec == std::errc() && (n < min || n > max))) {
    reject(kWrong, fmt::format("参数 {} 超出范围（{} 到 {}）", name, min, max));
    return min;
  }
  if (ec != std::errc() || end != value->data() + value->size()) {
    reject(kWrong, fmt::format("参数 {} 应为整数", name));
    return min;
  }
  return n;
}

double Call::decimal(std::string_view name, double min, double max) {
  const std::string* value = raw(name, /*required=*/true);
  if (!value) { return min; }
  double d = 0;
  auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), d);
  // from_chars accepts "inf" and "nan", and NaN would slip through both range comparisons below.
  if (value->empty() || value->size() > 32 || ec != std::errc() || end != value->data() + value->size() ||
      !std::isfinite(d)) {
    reject(kWrong, fmt::format("参数 {} 应为数字", name));
    return min;
  }
  if (d < min || d > max) {
    reject(kWrong, fmt::format("参数 {} 超出范围（{} 到 {}）", name, min, max));
    return min;
  }
  return d;
}

std::string Call::id(std::string_view name) {
  const std::string* value = raw(name, /*required=*/true);
  if (!value) { return {}; }
  // Eighteen digits always fit a signed 64-bit integer. Leading zeros survive, since the text
  // itself is returned.
  bool digits = !value->empty() && value->size() <= 18 && value->find_first_not_of("0123456789") == std::string::npos;
  if (!digits) {
    reject(kWrong,
           value->size() > 18 ? fmt::format("参数 {} 太长", name) : fmt::format("参数 {} 应为编号（数字）", name));
    return {};
  }
  return *value;
}

Page Call::page(std::int64_t maxSize) {
  Page page;
  page.start = integer("startid", 0, 1'000'000);
  // "offset" carries the page size, not a position; on failure it becomes 1.
  page.size = integer("offset", 1, maxSize);
  return page;
}

}  // namespace sandbox
