#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace ui {
class Responder;
}  // namespace ui

/// What a router event carries, by key ("message": the row's MessageModel as
/// std::shared_ptr<MessageModel>, "url": the link as std::string, "kShouldResendCell":
/// the cell as std::shared_ptr<VXChatViewCell>).
using RouterUserInfo = std::map<std::string, std::any, std::less<>>;

namespace Router {

/// A responder that handles router events derives from this as well and overrides
/// routerEventWithName; the default passes the event on unchanged to its next responder.
class EventHandler {
 public:
  virtual ~EventHandler() = default;
  virtual void routerEventWithName(const std::string& name, const RouterUserInfo& userInfo);
};

// Gives the event to `responder`: its own handling when it is an EventHandler, else it
// goes on to its next responder, and so on up the chain; with no next responder the
// event ends. Main thread only.
void routerEventWithName(ui::Responder& responder, const std::string& name, const RouterUserInfo& userInfo);

// Passes the event to the next responder of `responder`; nothing happens at the chain's end.
void passToNextResponder(const ui::Responder& responder, const std::string& name, const RouterUserInfo& userInfo);

// The entry under `key` when it holds a T, else null.
template <class T>
const T* userInfoValue(const RouterUserInfo& userInfo, std::string_view key) {
  auto it = userInfo.find(key);
  return it == userInfo.end() ? nullptr : std::any_cast<T>(&it->second);
}

}  // namespace Router
