#pragma once

#include "Platform/base/Value.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sdk {
class ChatClient;
}  // namespace sdk

namespace ui {
class View;
}  // namespace ui

/// Starts the signed-in session once the product server has accepted a login: the chat
/// service's sign-in where the road needs one, the session store (the logged-in flag,
/// then the six SessionRecord values) and the registered-city step, which replaces the
/// window's root. The one routine behind every login road (password login,
/// registration, the social-account roads); what differs is its arguments.
///
/// It keeps only values and a weak view: once started it completes even when the
/// screen that started it has gone (the overlays and toasts then have nowhere to show).
/// Main thread only.
struct SessionStart {
  enum class ChatSignIn {
    unlessSignedIn,  // the same chat account already signed in is trusted (password login); another
                     // one is not: its user would chat as someone else
    always,          // registration
    skip,            // a social account without a bound phone, its first registration
  };

  // The login reply's "data": "userid", "avator", "tokenid", "usertype", "nickname".
  base::Value loginInfo;
  // Stored as "username": the account typed, the registered number, or the social
  // account's bound phone.
  base::Value userName;
  ChatSignIn chatSignIn = ChatSignIn::unlessSignedIn;
  std::string chatUserName;
  std::string chatPassword;
  // The screen's view: its loading overlay is hidden, the city step shows its own and
  // toasts a refusal there.
  std::weak_ptr<ui::View> view;
  // A refused city request with this server status opens the city list without a toast
  // (the social first registration); any other refusal toasts and shows the login.
  std::optional<std::int64_t> cityListOnStatus;

  // After a password login: the chat sign-in as "usernamehx" with the password digest,
  // unless a chat account is signed in already.
  static SessionStart passwordLogin(base::Value loginInfo, std::string account, std::string passwordDigest,
                                    std::weak_ptr<ui::View> view);
  // After a registration and its login: always signs in as "usernamehx".
  static SessionStart registration(base::Value loginInfo, std::string number, std::string passwordDigest,
                                   std::weak_ptr<ui::View> view);

  // The chat sign-in (where the road has one); when it fails nothing more happens:
  // nothing is stored and the screen's loading overlay stays until its own time-out.
  // On success, or where there is none: the session store, automatic chat login on
  // (only after a sign-in), the overlay hidden, then the registered-city step.
  void run() const;

  // The registered-city step: a city name stored for the user (even an empty one) shows
  // the main screen at once; otherwise the server's registered city is fetched under
  // the overlay "获取我的注册城市": a name (trimmed) is stored and the main screen
  // shown, none opens the city list, a refusal toasts in the view and shows a fresh
  // login screen (see cityListOnStatus).
  static void getCityHandle(std::weak_ptr<ui::View> view, std::optional<std::int64_t> cityListOnStatus = std::nullopt);

  // The app delegate's chat client; null without one.
  static std::shared_ptr<sdk::ChatClient> chatClient();

 private:
  void finish(bool signedIn) const;
};
