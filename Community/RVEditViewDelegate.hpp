#pragma once

#include <string>

/// What the reply box hands over: the typed text, exactly as typed (never empty).
class RVEditViewDelegate {
 public:
  virtual ~RVEditViewDelegate() = default;
  virtual void sendClickContent(const std::string& content) = 0;
};
