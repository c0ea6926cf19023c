/*
 * Keeps one account's connection going between three phases, idle, connecting and online, while
 * wanted_ records whether the user should be signed in at all. signIn sets that wish and starts a
 * connection, and the outcome comes back through connected or connectionEnded. A connection that
 * ends while still wanted is scheduled again, and connectIfDue opens it once its time has come.
 * waitMs tells how long until one of the timed checks has something to do.
 */
#include "Platform/sdk/XmppSession.hpp"

#include "Platform/sdk/ChatTypes.hpp"

#include <algorithm>
#include <utility>

namespace sdk {

namespace {

base::Error serverAway() {
  return base::Error{kChatErrorNetwork, "the chat server cannot be reached"};
}

}  // namespace

void XmppSession::signIn(const std::string& user, const std::string& password, SignInReply reply, bool waitForServer) {
  if (signInReply_) { return link_.answer(reply, base::Error{kChatErrorBusy, "a sign-in is under way"}); }
  const bool away = !link_.serverReachable();
  if (away && !waitForServer) { return link_.answer(reply, serverAway()); }
  if (user.empty() || user.find_first_of("@/ ") != std::string::npos) {
    return link_.answer(reply, base::Error{kChatErrorAuthentication, "no such user"});
  }
  // Must run before the new user is stored: it closes the previous session and queues the
  // disconnect of a connection still up.
  end();
  user_ = user;
  password_ = password;
  link_.sessionBegins(user);
  wanted_ = true;
  signInReply_ = std::move(reply);
  waitForServer_ = waitForServer;
  backoff_ = 0.25;
  reconnectAt_ = std::chrono::steady_clock::now();
  if (away) { return scheduleReconnect(reconnectAt_); }
  // An old connection still closing leaves the phase busy; connectionEnded then finds wanted_ set
  // again and schedules the new attempt.
  if (phase_ == Phase::Idle) { connectNow(reconnectAt_); }  // else after the old connection's end
}

bool XmppSession::signOut() {
  const bool was = wanted_;
  end();
  return was;
}

void XmppSession::end() {
  const bool was = wanted_;
  wanted_ = false;
  if (phase_ == Phase::Idle) {  // a sign-in waiting for the server; one connecting hears it at the end
    if (auto reply = std::exchange(signInReply_, nullptr)) {
      link_.answer(reply, base::Error{kChatErrorNotLoggedIn, "signed out"});
    }
  }
  link_.sessionEnds(was && phase_ == Phase::Online);
  // The list is emptied before the jobs run, so a job that calls whenOnline again adds to a fresh
  // list, not the one being walked.
  for (auto& job : std::exchange(whenOnline_, {})) { job(false); }
  if (was && phase_ != Phase::Idle) { link_.disconnect(); }
}

void XmppSession::signInAnswered() {
  if (auto reply = std::exchange(signInReply_, nullptr)) { link_.answer(reply, ChatSession{user_, password_}); }
}

// A queued job outlasts failed attempts and lost connections: it runs with true at the next
// connection, or with false when the session ends.
void XmppSession::whenOnline(std::function<void(bool online)> job) {
  if (phase_ == Phase::Online) { return job(true); }
  whenOnline_.push_back(std::move(job));
}

void XmppSession::connectIfDue(TimePoint now) {
  if (wanted_ && phase_ == Phase::Idle && now >= reconnectAt_) { connectNow(now); }
}

void XmppSession::cutIfOverdue(TimePoint now) {
  const auto at = overdueAt();
  if (!at || now < *at) { return; }
  cutting_ = true;
  link_.cut();
}

// While connecting the limit is connectBy_; online it counts from the oldest unanswered request.
std::optional<XmppSession::TimePoint> XmppSession::overdueAt() const {
  if (cutting_) { return std::nullopt; }  // its end is on its way
  if (phase_ == Phase::Connecting) { return connectBy_; }
  if (phase_ == Phase::Online && askedAt_) { return *askedAt_ + timing_.answer; }
  return std::nullopt;
}

void XmppSession::heard(TimePoint now) {
  heardAt_ = now;
}

void XmppSession::asked(TimePoint now) {
  // Later requests do not push the limit back: with 10 s allowed, requests at 0 s and 5 s are
  // still overdue at 10 s.
  if (phase_ == Phase::Online && !askedAt_) { askedAt_ = now; }
}

void XmppSession::answered(TimePoint now) {
  askedAt_.reset();
  heard(now);
}

bool XmppSession::quiet(TimePoint now) const {
  return quietWatched() && now >= heardAt_ + timing_.quiet;
}

int XmppSession::waitMs(TimePoint now) const {
  std::optional<TimePoint> due = overdueAt();
  auto sooner = [&due](TimePoint at) { due = due ? std::min(*due, at) : at; };
  if (wanted_ && phase_ == Phase::Idle) { sooner(reconnectAt_); }
  if (quietWatched()) { sooner(heardAt_ + timing_.quiet); }
  if (!due) { return -1; }
  // Rounded up so that the wait does not end just before the due time: 0.4 ms left gives 1, and a
  // time already past is clamped to 0.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*due - now).count();
  return static_cast<int>(std::clamp<long long>(ms, 0, 3'600'000));
}

void XmppSession::connectNow(TimePoint now) {
  phase_ = Phase::Connecting;
  connectBy_ = now + timing_.connect;
  if (!link_.connect(user_, password_)) {
    phase_ = Phase::Idle;
    scheduleReconnect(std::chrono::steady_clock::now());
  }
}

// Waits of 0.25, 0.5, 1, 2 and then 4 seconds, until a connection or a new sign-in starts again
// from 0.25.
void XmppSession::scheduleReconnect(TimePoint now) {
  reconnectAt_ = now + std::chrono::milliseconds(static_cast<int>(backoff_ * 1000));
  backoff_ = std::min(backoff_ * 2, 4.0);
}

void XmppSession::connected() {
  phase_ = Phase::Online;
  ++connections_;
  backoff_ = 0.25;
  heardAt_ = std::chrono::steady_clock::now();
  askedAt_.reset();
  // The disconnect leads to connectionEnded, which answers a sign-in still waiting.
  if (!wanted_) {  // signed out while connecting
    link_.disconnect();
    return;
  }
  // Read before connectionUp, since the reply is gone once signInAnswered has run; only a
  // reconnection is announced as Connected.
  const bool signingIn = signInReply_ != nullptr;
  link_.connectionUp();
  if (!signingIn) {
    link_.tell([](ChatBackendSink& sink) { sink.connectionChanged(ConnectionState::Connected); });
  }
  for (auto& job : std::exchange(whenOnline_, {})) { job(true); }
}

void XmppSession::connectionEnded(bool elsewhere) {
  const bool wasOnline = phase_ == Phase::Online;
  const bool silent = std::exchange(cutting_, false);
  phase_ = Phase::Idle;
  askedAt_.reset();
  // What the server never acknowledged may not have reached it: sent again on the next
  // connection (a receiver keeps one copy per id), or failed when signed out.
  link_.connectionDown(wanted_ && !elsewhere);
  if (elsewhere) {
    // The session ends here as a sign-out does (the connection is gone already).
    auto reply = std::exchange(signInReply_, nullptr);
    // The reply was taken out first, otherwise end would answer it "signed out"; with the phase
    // already idle, end does not disconnect again.
    end();
    if (reply) { link_.answer(reply, base::Error{kChatErrorNotLoggedIn, "signed in elsewhere"}); }
    link_.tell([](ChatBackendSink& sink) { sink.loggedInElsewhere(); });
    return;
  }
  if (auto reply = std::exchange(signInReply_, nullptr)) {
    if (!wanted_) {  // signed out before the sign-in ended
      return link_.answer(reply, base::Error{kChatErrorNotLoggedIn, "signed out"});
    }
    // A connection that had been online says nothing against the password, so the sign-in stays
    // open and is tried again.
    if (auto ends = wasOnline ? std::nullopt : signInEnds(silent)) {
      end();
      return link_.answer(reply, *ends);
    }
    signInReply_ = reply;
  }
  if (!wanted_) { return; }
  if (wasOnline) {
    link_.tell([](ChatBackendSink& sink) { sink.connectionChanged(ConnectionState::Disconnected); });
  }
  scheduleReconnect(std::chrono::steady_clock::now());
}

// A refusal is inferred: the server was reached, is still reachable, and the connection was not
// cut here for being overdue. No value means keep trying.
std::optional<base::Error> XmppSession::signInEnds(bool silent) {
  if (!silent && link_.reachedServer() && link_.serverReachable()) {
    return base::Error{kChatErrorAuthentication, "wrong user name or password"};
  }
  if (!waitForServer_) { return serverAway(); }
  return std::nullopt;
}

}  // namespace sdk
