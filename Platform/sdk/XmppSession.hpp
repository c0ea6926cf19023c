#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/sdk/ChatBackend.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

/// One account's session over the connection, from the sign-in to its end: connecting
/// (again, with back-off, while the server is away or after a cut), the sign-in's answer
/// (in, refused, or the server away), and the end by a sign-out or a sign-in elsewhere.
/// Ending never waits on the server: the parts are told at once, and the connection's own
/// end comes later. What the parts hold the backend keeps; the session says when each
/// begins and ends. Loop thread only.
class XmppSession {
 public:
  enum class Phase { Idle, Connecting, Online };
  using TimePoint = std::chrono::steady_clock::time_point;
  using SignInReply = ChatBackend::Reply<ChatSession>;

  /// What the session uses of the connection and of the parts riding on it.
  class Link {
   public:
    virtual ~Link() = default;
    // Whether the server takes connections now.
    virtual bool serverReachable() = 0;
    // Starts a connection as `user`; false when it could not start (tried again later).
    virtual bool connect(const std::string& user, const std::string& password) = 0;
    // Ends the connection (its end comes to connectionEnded).
    virtual void disconnect() = 0;
    // Whether the connection under way got through to the server (its answer, a refusal,
    // then means the account's).
    virtual bool reachedServer() const = 0;
    // A session of `user` begins: the parts take the account.
    virtual void sessionBegins(const std::string& user) = 0;
    // A connection is up: the parts start on it (a sign-in ends once the server has taken
    // the presence, see signInAnswered).
    virtual void connectionUp() = 0;
    // The connection ended: the parts let go of it; what the server did not count goes
    // again on the next (`resend`) or fails.
    virtual void connectionDown(bool resend) = 0;
    // The session ended: the parts end what waits, at once; `online`: the stream is still
    // up, and closes after what they write now.
    virtual void sessionEnds(bool online) = 0;
    // On the main thread, each once.
    virtual void answer(const SignInReply& reply, base::Result<ChatSession> result) = 0;
    virtual void tell(std::function<void(ChatBackendSink&)> event) = 0;
  };

  explicit XmppSession(Link& link) : link_(link) {}

  // Signs in as `user`, ending the session there was. `waitForServer`: a sign-in of its own
  // (the app's launch) keeps trying while the server cannot be reached, as a cut connection
  // does, and ends only once in or refused; one the person asked for hears at once that the
  // server is away. One already under way: kChatErrorBusy.
  void signIn(const std::string& user, const std::string& password, SignInReply reply, bool waitForServer);
  // Ends the session (a sign-in under way hears kChatErrorNotLoggedIn). Whether there was one.
  bool signOut();
  // The server has taken the sign-in's presence: the sign-in ends, in.
  void signInAnswered();
  // The connection's events.
  void connected();
  void connectionEnded(bool elsewhere);

  // Starts a connection when one is due at `now`.
  void connectIfDue(TimePoint now);
  // How long the connection's loop may sleep at `now` before the session needs it: until the
  // next connection is due, a millisecond while one is being made (libstrophe's own steps
  // and timers drive it), no limit else (-1).
  int waitMs(TimePoint now) const;

  // `job` runs once online (true; at once when online now), or with false when the session
  // ends first.
  void whenOnline(std::function<void(bool online)> job);

  bool wanted() const { return wanted_; }
  Phase phase() const { return phase_; }
  bool online() const { return phase_ == Phase::Online; }
  // The connection that is up (a number no later connection has), none while offline.
  std::optional<std::uint64_t> connection() const { return online() ? std::optional(connections_) : std::nullopt; }
  const std::string& user() const { return user_; }

 private:
  void end();
  void connectNow();
  void scheduleReconnect(TimePoint now);
  // Why a sign-in ends whose connection ended before it was in: the server took the
  // connection and refused the account, or it is away and the sign-in does not wait for it
  // (none: it waits).
  std::optional<base::Error> signInEnds();

  Link& link_;
  Phase phase_ = Phase::Idle;
  bool wanted_ = false;
  std::string user_, password_;
  SignInReply signInReply_;
  bool waitForServer_ = false;  // the sign-in under way waits while the server is away
  TimePoint reconnectAt_;
  double backoff_ = 0.25;
  std::uint64_t connections_ = 0;                             // connections made so far
  std::vector<std::function<void(bool online)>> whenOnline_;  // jobs waiting for the connection
};

}  // namespace sdk
