#pragma once

#include "Platform/base/Value.hpp"

#include <cstdint>
#include <memory>
#include <string>

/// What came of one send of an HttpRequest: the parsed reply (or the cached object), the
/// reply's "status" as a code and its "msg", or the client's own failure (997, 998).
/// A new one is made for every send. Main-thread only.
class HttpResponse {
 public:
  static std::shared_ptr<HttpResponse> create();

  // The whole parsed reply, or the object the cache adapter answered; missing until then.
  const base::Value& obj() const { return obj_; }
  void setObj(base::Value obj) { obj_ = std::move(obj); }
  // The reply's "msg" ("" when it has none), or the client's failure text.
  const std::string& msg() const { return msg_; }
  void setMsg(std::string msg) { msg_ = std::move(msg); }
  // The reply's "status" as an integer (0 when missing), or 997 / 998.
  std::int32_t code() const { return code_; }
  void setCode(std::int32_t code) { code_ = code; }
  // True only when obj() came from the cache adapter.
  bool isCache() const { return isCache_; }
  void setIsCache(bool isCache) { isCache_ = isCache; }
  // Kept for callers that know it; nothing sets it.
  bool isAutoLogin() const { return isAutoLogin_; }
  void setIsAutoLogin(bool isAutoLogin) { isAutoLogin_ = isAutoLogin; }

 private:
  HttpResponse() = default;

  base::Value obj_;
  std::string msg_;
  std::int32_t code_ = 0;
  bool isCache_ = false;
  bool isAutoLogin_ = false;
};
