#pragma once

#include <cstdint>
#include <string>

namespace sdk {

// Codes of the chat service's failures, as base::Error::code.
inline constexpr int kChatErrorNotLoggedIn = 1;
inline constexpr int kChatErrorBusy = 2;               // another sign-in is under way
inline constexpr int kChatErrorAuthentication = 202;   // wrong password or unknown user
inline constexpr int kChatErrorAccountRemoved = 207;
inline constexpr int kChatErrorNetwork = 300;          // the server cannot be reached
inline constexpr int kChatErrorCancelled = 301;        // the client went away first
inline constexpr int kChatErrorInvalidArgument = 400;

/// The signed-in account as the service describes it ("username" for the app).
struct AccountInfo {
  std::string username;
  bool operator==(const AccountInfo&) const = default;
};

/// The connection to the chat server, values as stored by the app.
enum class ConnectionState { Connected = 0, Disconnected = 1 };

/// Kind of a conversation or message.
enum class ChatKind { Single = 0, Group = 1, ChatRoom = 2 };

struct ChatGroupStyle {
  int style = 0;  // the app always asks for 0: private, only the owner invites
};

/// A group as the service hands it out.
struct ChatGroup {
  std::string groupId;
  std::string subject;
  bool isPublic = false;
};

/// The application life-cycle events the service is told about.
enum class AppEvent {
  DidEnterBackground,
  WillEnterForeground,
  DidFinishLaunching,
  DidBecomeActive,
  WillResignActive,
  DidReceiveMemoryWarning,
  WillTerminate,
  ProtectedDataWillBecomeUnavailable,
  ProtectedDataDidBecomeAvailable,
};

}  // namespace sdk
