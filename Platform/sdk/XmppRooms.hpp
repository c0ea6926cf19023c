#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/sdk/ChatBackend.hpp"

#include <strophe.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sdk {

/// The groups of one XMPP account, kept by the server so that they outlast the app: each
/// group is a persistent members-only room listed in the account's bookmarks (XEP-0402,
/// or the private-storage list of XEP-0048 on a server without the bookmarks node), entered
/// again at sign-in with what was said since the newest message kept here: read from the
/// room's archive (XEP-0313) where it keeps one, else the room's history. Also the
/// invitations (ours, and XEP-0249 direct or mediated ones from any client) and the join
/// applications, which travel as the room registration form to the owner and back: the
/// server offers members-only rooms no way to ask the owner (it refuses an unaffiliated
/// registration outright, and takes voice requests from occupants only). Loop thread only.
class XmppRooms {
 public:
  /// What the rooms use of the connection they ride on.
  class Link {
   public:
    virtual ~Link() = default;
    virtual void sendStanza(const std::string& xml) = 0;
    // `xml` holds "{id}" where the request id goes; `done` gets the answer, or null when
    // the connection ended first.
    // Only `to` may answer (empty: the person's own account); no answer in time gives an
    // error answer.
    virtual void sendRequest(const std::string& to, std::string xml, std::function<void(xmpp_stanza_t*)> done) = 0;
    // Enters the room with joinPresence; `done` once in or refused.
    virtual void enterRoom(const std::string& room, std::function<void(base::Status)> done) = 0;
    // In the room, or on the way in.
    virtual bool inRoom(const std::string& room) const = 0;
    // The event goes to the app's sink on the main thread.
    virtual void tellSink(std::function<void(ChatBackendSink&)> event) = 0;
    virtual xmpp_ctx_t* context() const = 0;
    // Our presence leaves the room (the group stays ours).
    virtual void leaveRoom(const std::string& room) = 0;
    // A group message held back earlier goes to the app now, or is let go unkept (its
    // wireMark settled as dropped).
    virtual void deliver(std::shared_ptr<ChatMessage> message) = 0;
    virtual void letGo(std::uint64_t wireMark) = 0;
    // Runs `task` on the rooms' thread after `seconds`, unless the connection has gone by then.
    virtual void later(double seconds, std::function<void()> task) = 0;
  };

  using GroupsReply = std::function<void(base::Result<std::vector<ChatGroup>>)>;
  using GroupReply = std::function<void(base::Result<ChatGroup>)>;

  XmppRooms(Link& link, std::string domain, std::string conference);

  void setUser(std::string user) { user_ = std::move(user); }
  // The server's time (ms) as measured at `at` on the app's steady clock (seconds): where
  // the room sent no stamp, the time of a point is the server's, never this device's alone
  // (its wall clock may be off, or set anew meanwhile).
  void setServerClock(std::int64_t serverMs, double at) {
    serverMs_ = serverMs;
    serverAt_ = at;
  }
  // The groups known in this session, by room id.
  std::map<std::string, ChatGroup>& groups() { return groups_; }

  // Where each group kept on this device picks up again, for the account signing in next
  // (in place of those known): a group is entered asking for what the room said after that.
  // Groups not named are entered for the first time. A sign-out keeps them.
  void setResumePoints(std::map<std::string, GroupResumePoint> points);
  // Where the group picks up once `stanza`, a message of its room, is kept: the room's
  // archive id of it and the room's time of it (the server's stamp, else its arrival).
  GroupResumePoint pointOf(const std::string& room, xmpp_stanza_t* stanza) const;
  // A group message taken in, in the order the room sent it, with its pointOf and the
  // wireMark the app settles it by: the time it is kept under, never before the message
  // ahead of it in the room's order (the room's archive and history stamp whole seconds, a
  // sender's clock may lag). The point moves on once the app has kept it and all before it
  // (a reconnection asks from there), and a live copy held back for it is let go.
  std::int64_t noteMessage(const std::string& room, std::int64_t timestamp, const GroupResumePoint& point,
                           std::uint64_t wireMark);
  // The app's word on messages handed over (ChatBackend::messagesKept). A mark still open
  // holds its room's point.
  void settled(const std::vector<std::uint64_t>& kept, const std::vector<std::uint64_t>& dropped);
  // Messages handed over that the app failed to keep (ChatBackend::messagesNotKept): each
  // is read again from the room's archive, with what came after it, and the point stays
  // before it until it is kept (a room without an archive: until the next entry's history).
  void notKept(const std::vector<std::uint64_t>& marks);
  // The presence that enters a room. A group with an archive, entered before, asks for no
  // history: it reads what it missed from the archive once in (see entered). Other groups
  // ask for their history since their point; chat rooms for none.
  // `nick`: the name to enter under (empty: the user's own).
  std::string joinPresence(const std::string& room, const std::string& nick = {});
  // Our own presence is in the room.
  void entered(const std::string& room);
  // Whether `stanza`, a live message of the group, comes again with the catch-up under way
  // (the room archived it): it is held (see hold) and taken from there, so it keeps its
  // place among the older ones.
  bool catchUpBrings(const std::string& room, xmpp_stanza_t* stanza) const;
  // Holds such a message (its wireMark set) until its page has come, or the catch-up ends.
  void hold(std::shared_ptr<ChatMessage> message);
  // The room's message carried by a page of our catch-up, dated and marked as the room's
  // history is (delay, stanza-id), to be taken in as such; null when `stanza` is none.
  // Part of `stanza`.
  xmpp_stanza_t* archived(xmpp_stanza_t* stanza);
  // A new group of ours: its room made and entered, configured, remembered, its invitees
  // invited; `done` once the server has routed the invitations.
  void create(const ChatGroupRequest& request, GroupReply done);
  // The room configuration for a new group of that name (history long enough for a day
  // away, members only, not listed, members' addresses shown to members).
  std::string groupConfig(const std::string& room, const std::string& name, std::uint64_t id) const;
  // The change that shows members' addresses to members, for a group of ours made hiding
  // them: until then only a nickname, which anyone may pick, tells who said what.
  std::string showRealAddresses(const std::string& room, std::uint64_t id) const;

  // A connection is up: the bookmarks are read and each group entered.
  void connected();
  void disconnected();
  // Forgets the session but for the marks; fetches waiting are answered "not signed in".
  void signedOut();
  // The groups, once this connection has read the bookmarks and looked up the rooms it
  // was invited to (at once when offline).
  void fetch(GroupsReply reply, bool online);

  // Makes the user a member of our group and invites them to it.
  void invite(const ChatGroup& group, const std::string& invitee, const std::string& reason);
  // The user belongs to the group now (made it, or was invited): kept in the bookmarks,
  // and a group without a point yet picks up from now on (from the invitation, see message).
  void remember(const ChatGroup& group);
  // No longer: out of the list and the bookmarks.
  void forget(const std::string& room);
  // Our own presence left the room: destroyed, removed by the owner, or only a lost
  // connection or a server shutting down (the group stays then).
  void left(const std::string& room, bool destroyed, bool removed);

  // Invitations, join applications and their answers; false when the stanza is none.
  // `keptOffline`: the server hands it out from its offline storage (its stamp dates it).
  bool message(xmpp_stanza_t* stanza, bool keptOffline);
  void acceptApplication(const std::string& room, const std::string& applicant);
  void declineApplication(const std::string& room, const std::string& applicant, const std::string& reason);

 private:
  std::string userJid(const std::string& user) const { return user + "@" + domain_; }
  std::string roomJid(const std::string& room) const { return room + "@" + conference_; }
  std::int64_t serverNowMs() const;
  void readBookmarks(xmpp_stanza_t* answer, bool legacy);
  // Whether a bookmarked room is still there: then it is listed and entered, else forgotten.
  void lookUpBookmarked(const std::string& room, const std::string& name);
  // Whether the room keeps an archive, from its disco#info answer.
  void noteArchive(const std::string& room, xmpp_stanza_t* info);
  // Asks the archive for the next page of what the group missed, after the archive id `after`.
  void askArchive(const std::string& room, const std::string& after);
  void startCatchUp(const std::string& room);
  // The catch-up is over: what it held goes to the app, after what it brought.
  void endCatchUp(const std::string& room);
  // A group entered for the first time: it picks up from the archive's newest message.
  void askNewest(const std::string& room);
  void setPoint(const std::string& room, GroupResumePoint point);
  void refetch(const std::string& room);
  void answerWaiting();
  // The older list is one document: a change to one room's entry is written with the rest
  // as read from the server, once it has been read.
  void editLegacyBookmark(const std::string& room, std::optional<ChatGroup> group);
  void writeLegacyBookmarks();
  // `pointIsItsOwn`: the room's point is the one the invitation set (none was kept before).
  void honourInvitation(const std::string& room, const std::string& name, bool pointIsItsOwn);
  // An invitation that came to nothing (no such room, or it turned the person away) leaves
  // nothing behind: anyone can send as many, naming any room.
  void dropInvitation(const std::string& room);
  void answerApplication(const std::string& room, const std::string& applicant, bool allow, const std::string& reason);

  Link& link_;
  const std::string domain_, conference_;
  std::string user_;
  std::map<std::string, ChatGroup> groups_;
  std::map<std::string, GroupResumePoint> points_;  // where each group picks up again
  // By room, in the room's order: messages taken in that the app has not settled yet, with
  // the point each would move it to; their marks not settled yet, and those settled ahead
  // of one still open.
  std::map<std::string, std::deque<std::pair<std::uint64_t, GroupResumePoint>>> unsettled_;
  std::set<std::uint64_t> waitingMarks_, settledAhead_;
  std::map<std::string, std::int64_t> floors_;    // the time the room's last message taken in is kept under
  std::map<std::string, bool> archives_;          // whether the room keeps an archive, once known
  std::set<std::string> frozen_;                  // a message not kept: no point moves until the next entry
  std::set<std::string> catchUpDue_;              // entered asking for no history: the archive follows
  std::set<std::string> fresh_;                   // new here: the archive's newest id still to come
  std::map<std::string, std::string> newest_;     // askNewest's query id → room
  std::map<std::string, std::int64_t> newestAt_;  // by query id: the room's time of its newest message
  struct CatchUp {
    std::string queryId;  // marks this catch-up's pages
    std::string start;    // read from this time on (by time only: no id known, or the archive forgot it)
    int failures = 0;     // pages in a row the archive answered with an error
    std::vector<std::shared_ptr<ChatMessage>> held;  // live ones, in the order they came
  };
  std::map<std::string, CatchUp> catchUps_;  // by room, until the last page
  bool synced_ = false;                      // this connection has read the bookmarks
  bool legacy_ = false;                      // the server keeps them in private storage
  bool legacyRead_ = false;
  // That list as read, entry by entry: the room's address (empty for what is no room) and
  // the entry as the server gave it, so what this app did not change is written back as it was.
  std::vector<std::pair<std::string, std::string>> legacyList_;
  std::map<std::string, std::optional<ChatGroup>> legacyEdits_;  // by room, until the list is read
  int pending_ = 0;                                              // lookups under way that may add groups
  std::map<std::string, std::string> invitedAway_;               // invited, the entry cut off: room → name
  std::set<std::string> entering_;                               // invited, on the way in
  std::vector<GroupsReply> waiting_;
  std::optional<std::int64_t> serverMs_;  // unmeasured: this device's clock is all there is
  double serverAt_ = 0;
  std::uint64_t nextId_ = 1;
};

}  // namespace sdk
