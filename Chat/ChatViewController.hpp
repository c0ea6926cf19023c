#pragma once

#include "AppCore/BaseController.hpp"

#include <memory>
#include <string>
#include <string_view>

/// The chat screen of one conversation (a single chat or a group). Until its own
/// screen is built it is an empty screen titled with its name that keeps its chatter.
/// Made as the scene scenes::kChat, it takes its conversation by the message
/// "initWithChatter:isGroup:" ({"chatter", "isGroup"}) before it is shown.
class ChatViewController : public BaseController {
 public:
  // initWithChatter:isGroup:
  static std::shared_ptr<ChatViewController> create(std::string chatter, bool isGroup);

  static constexpr base::ClassInfo kClass{"ChatViewController", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::string& chatter() const { return chatter_; }
  bool isGroup() const { return isGroup_; }

 protected:
  ChatViewController(std::string chatter, bool isGroup);

 private:
  std::string chatter_;
  bool isGroup_;
};
