#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sdk {

// Codes of the chat service's failures, as base::Error::code.
inline constexpr int kChatErrorNotLoggedIn = 1;
inline constexpr int kChatErrorBusy = 2;              // another sign-in is under way
inline constexpr int kChatErrorAuthentication = 202;  // wrong password or unknown user
inline constexpr int kChatErrorAccountRemoved = 207;
inline constexpr int kChatErrorNetwork = 300;    // the server cannot be reached
inline constexpr int kChatErrorCancelled = 301;  // the client went away first
inline constexpr int kChatErrorInvalidArgument = 400;
inline constexpr int kChatErrorNotFound = 404;        // no such message, group, room or file
inline constexpr int kChatErrorTooLarge = 413;        // an attachment over the size limit
inline constexpr int kChatErrorServer = 500;          // the server refused or failed the request
inline constexpr int kChatErrorFile = 600;            // a local file cannot be read or written
inline constexpr int kChatErrorAlreadyJoined = 1044;  // joining a room the account is in: callers count it as joined

// The longest text body a message may carry, in characters. The chat server refuses a
// stanza over 256 KiB (and ends the stream); a character takes at most 5 bytes on the wire
// ("&amp;"), so this many fit with the extension beside them.
inline constexpr size_t kChatTextLimit = 20000;

/// The signed-in account as the service describes it ("username" for the app).
struct AccountInfo {
  std::string username;
  bool operator==(const AccountInfo&) const = default;
};

/// The connection to the chat server, values as stored by the app.
enum class ConnectionState { Connected = 0, Disconnected = 1 };

/// Kind of a conversation or message.
enum class ChatKind { Single = 0, Group = 1, ChatRoom = 2 };

/// Kind of a message body.
enum class ChatBodyKind { Text = 1, Image = 2, Video = 3, Location = 4, Voice = 5, Command = 6 };

/// Where a sent message stands.
enum class ChatDeliveryState { Pending = 0, Delivering = 1, Delivered = 2, Failure = 3 };

/// Where an attachment or a thumbnail stands on this device.
enum class AttachmentState { Downloading = 0, Done = 1, Failed = 2, Pending = 3 };

struct ChatGroupStyle {
  int style = 0;  // the app always asks for 0: private, only the owner invites
};

/// A group as the service hands it out.
struct ChatGroup {
  std::string groupId;
  std::string subject;
  bool isPublic = false;
  bool operator==(const ChatGroup&) const = default;
};

/// Where a group's catch-up picks up again: the room archive's id of the newest message
/// kept from it (empty where none is known) and the room's own time of that message (the
/// server's stamp; its arrival here when it came live), which a room without an archive, or
/// an archive that no longer knows the id, is asked from instead. Never a sender's clock.
struct GroupResumePoint {
  std::string archiveId;
  std::int64_t time = 0;  // ms since 1970, the room's; 0: none
  // The time the message it names is kept under (ms; 0: none): what comes after it is
  // shown after it, whatever the room's time of it says.
  std::int64_t shownAt = 0;
  bool empty() const { return archiveId.empty() && time == 0; }
  bool operator==(const GroupResumePoint&) const = default;
};

/// A temporary chat room.
struct ChatRoom {
  std::string roomId;
  std::string subject;
  bool operator==(const ChatRoom&) const = default;
};

/// A contact of the account: followState non-zero once a friend; pending while a
/// request of ours waits for the other side's answer.
struct ChatBuddy {
  std::string username;
  int followState = 0;
  bool isPendingApproval = false;
  bool operator==(const ChatBuddy&) const = default;
};

/// The peer's acknowledgement that it read a message.
struct ChatReceipt {
  std::string messageId;
  std::string from;  // who read it
};

/// A friend request of the account, or its answer to a request (a friend's, or one about
/// a group). The client keeps it in the account's store until the server has it, so that
/// one made while the server is away, or just before the app quits, still reaches it.
struct ChatAction {
  enum class Kind {
    AcceptBuddy,        // user: the requester
    DeclineBuddy,       // user: the requester; text: the reason
    AcceptJoin,         // groupId, user: the applicant
    DeclineJoin,        // groupId, user: the applicant; text: the reason
    DeclineInvitation,  // groupId, user: the inviter; text: the reason
    RequestBuddy,       // user: the one asked; text: the request's message
  };
  Kind kind = Kind::AcceptBuddy;
  std::string groupId;
  std::string user;
  std::string text;
  bool operator==(const ChatAction&) const = default;
};

/// A voice or video call; the app places and answers none.
struct CallSession {
  std::string sessionId;
  std::string peer;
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
