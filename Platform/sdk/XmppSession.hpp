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
/// begins and ends. It keeps the connection's deadlines: a connection not up in time, or one
/// that leaves a question (an ack asked for, a ping) unanswered, is cut like any lost one;
/// after a quiet spell it says the server should be asked. Loop thread only.
class XmppSession {
 public:
  enum class Phase { Idle, Connecting, Online };
  using TimePoint = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::steady_clock::duration;
  using SignInReply = ChatBackend::Reply<ChatSession>;

  /// How long the session waits on the server.
  struct Timing {
    Duration connect;  // from the connection's start until it is up
    Duration answer;   // from a question until its answer
    Duration quiet;    // with nothing from the server, before asking
  };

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
    // Ends the connection at once, asking nothing of a server that does not answer (its end
    // comes to connectionEnded, as a lost connection's does).
    virtual void cut() = 0;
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

  XmppSession(Link& link, Timing timing) : link_(link), timing_(timing) {}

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
  // Cuts the connection when it is overdue at `now`: not up in time, or a question to the
  // server unanswered. The cut ends like a lost connection: reconnected on the back-off, and
  // a sign-in under way hears that the server is away (one that waits for it goes on).
  void cutIfOverdue(TimePoint now);
  // The server's words on the connection that is up: something came (heard), a question
  // went out whose answer shows the path works (asked), and its answer came (answered).
  void heard(TimePoint now);
  void asked(TimePoint now);
  void answered(TimePoint now);
  // Whether the server should be asked for an answer at `now`: online, nothing heard for the
  // quiet spell and no question out.
  bool quiet(TimePoint now) const;
  // How long the connection's loop may sleep at `now` before the session needs it: until the
  // next connection, deadline or quiet spell is due; no limit (-1) when none is.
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
  void connectNow(TimePoint now);
  void scheduleReconnect(TimePoint now);
  // Why a sign-in ends whose connection ended before it was in: the server took the
  // connection and refused the account, or it is away (`silent`: it took the connection and
  // said nothing in time) and the sign-in does not wait for it (none: it waits).
  std::optional<base::Error> signInEnds(bool silent);
  // When the connection under way is overdue, if it can be.
  std::optional<TimePoint> overdueAt() const;
  // Whether a quiet spell would have the server asked: a session's connection, up, with no
  // question out.
  bool quietWatched() const { return wanted_ && phase_ == Phase::Online && !cutting_ && !askedAt_; }

  Link& link_;
  const Timing timing_;
  Phase phase_ = Phase::Idle;
  bool wanted_ = false;
  std::string user_, password_;
  SignInReply signInReply_;
  bool waitForServer_ = false;  // the sign-in under way waits while the server is away
  TimePoint reconnectAt_;
  double backoff_ = 0.25;
  std::uint64_t connections_ = 0;     // connections made so far
  TimePoint connectBy_;               // the connection under way is up by then
  TimePoint heardAt_;                 // the server's last word on this connection
  std::optional<TimePoint> askedAt_;  // the oldest question to the server still unanswered
  bool cutting_ = false;              // the session cut the connection; its end is still to come
  std::vector<std::function<void(bool online)>> whenOnline_;  // jobs waiting for the connection
};

}  // namespace sdk
