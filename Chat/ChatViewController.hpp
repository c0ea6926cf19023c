#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/sdk/ChatTypes.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

/// Where the chat screen may ask for display names; every method is optional.
class ChatViewControllerDelegate {
 public:
  virtual ~ChatViewControllerDelegate() = default;
  // The chatter's avatar address; nothing when not known.
  virtual std::optional<std::string> avatarWithChatter(const std::string& /*chatter*/) { return std::nullopt; }
  // Whether nickNameWithChatter is answered at all.
  virtual bool answersNickNameWithChatter() const { return false; }
  // The chatter's display name; nothing when not known.
  virtual std::optional<std::string> nickNameWithChatter(const std::string& /*chatter*/) { return std::nullopt; }
};

/// The chat screen of one conversation (a single chat or a group). Until its own
/// screen is built it is an empty screen titled with its name that keeps its chatter.
/// Made as the scene scenes::kChat, it takes its conversation by the message
/// "initWithChatter:isGroup:" ({"chatter", "isGroup"}) before it is shown.
class ChatViewController : public BaseController {
 public:
  // initWithChatter:isGroup:
  static std::shared_ptr<ChatViewController> create(std::string chatter, bool isGroup);
  // initWithChatter:conversationType:
  static std::shared_ptr<ChatViewController> create(std::string chatter, sdk::ChatKind conversationType);

  static constexpr base::ClassInfo kClass{"ChatViewController", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::string& chatter() const { return chatter_; }
  bool isGroup() const { return isGroup_; }
  sdk::ChatKind conversationType() const { return conversationType_; }
  std::shared_ptr<ChatViewControllerDelegate> delelgate() const { return delelgate_.lock(); }
  void setDelelgate(std::weak_ptr<ChatViewControllerDelegate> delegate) { delelgate_ = std::move(delegate); }

 protected:
  ChatViewController(std::string chatter, bool isGroup);

 private:
  std::string chatter_;
  bool isGroup_;
  sdk::ChatKind conversationType_ = sdk::ChatKind::Single;
  std::weak_ptr<ChatViewControllerDelegate> delelgate_;
};
