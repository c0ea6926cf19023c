#pragma once

#include <functional>

/// Ends the signed-in session, the one routine behind every logout: the user's own
/// (settings, the merchant form) and the forced ones (server status -899, the chat
/// service reporting a login on another device). What differs is its arguments.
struct SessionEnd {
  // Whether the server hears of the logout. Not after -899: the server ended it itself.
  bool tellServer = true;
  // Whether the rest waits for the chat service's log-off result (whatever it is).
  bool afterChatLogOff = false;
  // Seconds before the main screen is shown again; 0 shows it at once.
  double mainScreenDelay = 0;
  // Runs right after the server was told (or would have been) and before the session
  // values go: the user's logout shows its "成功退出" there. May be empty.
  std::function<void()> beforeForgetting;

  // From settings or the merchant form.
  static SessionEnd userLogout() {
    return {/*tellServer=*/true, /*afterChatLogOff=*/true, /*mainScreenDelay=*/1.0, {}};
  }
  // After the -899 alert.
  static SessionEnd sessionExpired() { return {/*tellServer=*/false, /*afterChatLogOff=*/false, 0, {}}; }
  // After the alert about a login on another device.
  static SessionEnd loggedInElsewhere() { return {/*tellServer=*/true, /*afterChatLogOff=*/false, 0, {}}; }

  // Clears the logged-in flag and logs off the chat service (unbinding the push token);
  // tells the server and removes "userid" and "tokenid" (the other session values stay);
  // then shows the main screen. Without an app delegate (tests of parts) the chat and
  // screen steps are skipped, the rest still happens.
  void run() const;
};
