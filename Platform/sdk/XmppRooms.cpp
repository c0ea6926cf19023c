#include "Platform/sdk/XmppRooms.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/sdk/XmppWire.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

namespace sdk {

namespace {

constexpr const char* kMucNs = "http://jabber.org/protocol/muc";
constexpr const char* kConferenceNs = "jabber:x:conference";
constexpr const char* kGroupNs = "urn:velotrix:chat:group";
constexpr const char* kBookmarksNs = "urn:xmpp:bookmarks:1";
constexpr const char* kLegacyBookmarksNs = "storage:bookmarks";
constexpr const char* kPubsubNs = "http://jabber.org/protocol/pubsub";
constexpr const char* kDiscoInfoNs = "http://jabber.org/protocol/disco#info";
constexpr const char* kDataNs = "jabber:x:data";
constexpr const char* kMamNs = "urn:xmpp:mam:2";
constexpr const char* kRsmNs = "http://jabber.org/protocol/rsm";
constexpr const char* kForwardNs = "urn:xmpp:forward:0";
constexpr const char* kDelayNs = "urn:xmpp:delay";
constexpr const char* kStanzaIdNs = "urn:xmpp:sid:0";
constexpr const char* kRegisterForm = "http://jabber.org/protocol/muc#register";
// The room an application is about travels beside the registration form's own fields.
constexpr const char* kRoomField = "muc#register_roomjid";
constexpr const char* kRoomNameField = "muc#roomconfig_roomname";
// What a room keeps for members who were away, and what a group asks for at most.
constexpr int kHistoryLength = 500;
// Messages asked for per archive page (a server may send fewer: Prosody 50).
constexpr int kArchivePage = 100;
// A point's time is the room's stamp, or the arrival here of a live message by the server's
// clock as last measured; the server compares its own: a measure that is off must not hide
// messages (what comes twice is dropped by the store).
constexpr std::int64_t kClockAllowanceMs = 5 * 60 * 1000;
// A page the archive failed to answer is asked again as a dropped connection is tried
// again, for as long as the connection lasts: the room's history holds only its newest
// messages, and what it left out would never come.
constexpr double kFirstRetrySeconds = 0.25;
constexpr double kLastRetrySeconds = 4;

std::int64_t nowMs() {
  return static_cast<std::int64_t>(base::Clock::current().wallNow() * 1000.0);
}

std::string isoTime(std::int64_t ms) {
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  return fmt::format("{}.{:03}Z", text, ms % 1000);
}

std::string attribute(xmpp_stanza_t* stanza, const char* name) {
  const char* value = stanza ? xmpp_stanza_get_attribute(stanza, name) : nullptr;
  return value ? value : "";
}

// The first value of a form field, or empty.
std::string formValue(xmpp_ctx_t* ctx, xmpp_stanza_t* form, const std::string& var) {
  for (xmpp_stanza_t* f = xmpp_stanza_get_children(form); f; f = xmpp_stanza_get_next(f)) {
    const char* name = xmpp_stanza_get_name(f);
    if (name && std::string_view(name) == "field" && attribute(f, "var") == var) {
      return xmppChildText(ctx, f, "value", nullptr);
    }
  }
  return {};
}

// An invitation (XEP-0249 direct, or mediated by the room), or the answer to one.
bool carriesInvitation(xmpp_stanza_t* stanza) {
  xmpp_stanza_t* mucUser = xmpp_stanza_get_child_by_name_and_ns(stanza, "x", kXmppMucUserNs);
  return xmpp_stanza_get_child_by_name_and_ns(stanza, "x", kConferenceNs) ||
         (mucUser &&
          (xmpp_stanza_get_child_by_name(mucUser, "invite") || xmpp_stanza_get_child_by_name(mucUser, "decline")));
}

bool isError(xmpp_stanza_t* answer) {
  return !answer || attribute(answer, "type") != "result";
}

// The room's name from its disco#info answer, or empty.
std::string roomName(xmpp_stanza_t* answer) {
  xmpp_stanza_t* query = answer ? xmpp_stanza_get_child_by_ns(answer, kDiscoInfoNs) : nullptr;
  for (xmpp_stanza_t* c = query ? xmpp_stanza_get_children(query) : nullptr; c; c = xmpp_stanza_get_next(c)) {
    const char* name = xmpp_stanza_get_name(c);
    if (name && std::string_view(name) == "identity" && attribute(c, "category") == "conference") {
      return attribute(c, "name");
    }
  }
  return {};
}

}  // namespace

std::int64_t XmppRooms::serverNowMs() const {
  if (!serverMs_) { return nowMs(); }
  return *serverMs_ + static_cast<std::int64_t>((base::Clock::current().now() - serverAt_) * 1000.0);
}

XmppRooms::XmppRooms(Link& link, std::string domain, std::string conference)
    : link_(link), domain_(std::move(domain)), conference_(std::move(conference)) {}

void XmppRooms::setResumePoints(std::map<std::string, GroupResumePoint> points) {
  points_ = std::move(points);
  floors_.clear();
  // Never before what the room said earlier, even when this device's clock has gone back
  // since that was kept.
  for (const auto& [room, point] : points_) { floors_[room] = std::max(point.time, point.shownAt); }
}

GroupResumePoint XmppRooms::pointOf(const std::string& room, xmpp_stanza_t* stanza) const {
  GroupResumePoint point;
  const std::string jid = roomJid(room);
  for (xmpp_stanza_t* c = xmpp_stanza_get_children(stanza); c; c = xmpp_stanza_get_next(c)) {
    const char* name = xmpp_stanza_get_name(c);
    const char* ns = xmpp_stanza_get_ns(c);
    if (name && ns && std::string_view(name) == "stanza-id" && std::string_view(ns) == kStanzaIdNs &&
        xmppSameAddress(attribute(c, "by"), jid)) {
      point.archiveId = attribute(c, "id");
    }
  }
  // The room's own stamp (its history, or the archive's, see archived); a member's says
  // nothing of where the room is.
  point.time = xmppStampMs(xmppStampBy(stanza, jid), serverNowMs());
  return point;
}

std::int64_t XmppRooms::noteMessage(const std::string& room, std::int64_t timestamp, const GroupResumePoint& point,
                                    std::uint64_t wireMark) {
  auto& floor = floors_[room];
  const std::int64_t dated = std::max(timestamp, floor);
  floor = dated;
  if (!point.empty() && !frozen_.contains(room)) {
    // As the app keeps it: a time still to come is taken as the arrival.
    GroupResumePoint shown = point;
    shown.shownAt = std::min(dated, nowMs());
    unsettled_[room].emplace_back(wireMark, shown);
    waitingMarks_.insert(wireMark);
  }
  // Its page has come: the live copy held for it goes.
  auto catchUp = catchUps_.find(room);
  if (catchUp != catchUps_.end() && !point.archiveId.empty()) {
    auto& held = catchUp->second.held;
    auto same = std::find_if(held.begin(), held.end(),
                             [&](const auto& message) { return message->roomPoint.archiveId == point.archiveId; });
    if (same != held.end()) {
      link_.letGo((*same)->wireMark);
      held.erase(same);
    }
  }
  return dated;
}

void XmppRooms::settled(const std::vector<std::uint64_t>& kept, const std::vector<std::uint64_t>& dropped) {
  if (unsettled_.empty()) { return; }
  for (const auto* marks : {&kept, &dropped}) {
    for (auto mark : *marks) {
      if (waitingMarks_.erase(mark) != 0) { settledAhead_.insert(mark); }
    }
  }
  for (auto it = unsettled_.begin(); it != unsettled_.end();) {
    auto& [room, waiting] = *it;
    while (!waiting.empty() && settledAhead_.erase(waiting.front().first) != 0) {
      // Dropped counts too: the app will never keep it (a repeat, or nowhere to keep it).
      const GroupResumePoint& point = waiting.front().second;
      auto& at = points_[room];
      if (!point.archiveId.empty()) { at.archiveId = point.archiveId; }
      at.time = point.time;
      at.shownAt = point.shownAt;
      waiting.pop_front();
    }
    it = waiting.empty() ? unsettled_.erase(it) : std::next(it);
  }
}

void XmppRooms::notKept(const std::vector<std::uint64_t>& marks) {
  for (auto mark : marks) {
    if (!waitingMarks_.contains(mark)) { continue; }
    auto room = std::find_if(unsettled_.begin(), unsettled_.end(), [mark](const auto& entry) {
      return std::any_of(entry.second.begin(), entry.second.end(), [mark](const auto& w) { return w.first == mark; });
    });
    if (room == unsettled_.end()) { continue; }
    // Neither it nor what came after it may move the point: all of it is asked for again,
    // and what the app has already comes as repeats.
    auto& waiting = room->second;
    auto from = std::find_if(waiting.begin(), waiting.end(), [mark](const auto& w) { return w.first == mark; });
    for (auto it = from; it != waiting.end(); ++it) {
      waitingMarks_.erase(it->first);
      settledAhead_.erase(it->first);
    }
    waiting.erase(from, waiting.end());
    const std::string id = room->first;
    if (waiting.empty()) { unsettled_.erase(room); }
    refetch(id);
  }
}

void XmppRooms::refetch(const std::string& room) {
  auto archive = archives_.find(room);
  if (archive == archives_.end() || !archive->second || !link_.inRoom(room)) {
    // Without an archive the room's history brings it at the next entry: until then no
    // point moves past it.
    frozen_.insert(room);
    return;
  }
  // Live messages wait for the pages again; those held already stay held.
  std::vector<std::shared_ptr<ChatMessage>> held;
  if (auto under = catchUps_.extract(room); !under.empty()) { held = std::move(under.mapped().held); }
  startCatchUp(room);
  catchUps_.at(room).held = std::move(held);
}

void XmppRooms::setPoint(const std::string& room, GroupResumePoint point) {
  points_[room] = point;
  floors_[room] = std::max(floors_[room], point.time);
  link_.tellSink([room, point](ChatBackendSink& sink) { sink.groupResumePoint(room, point); });
}

std::string XmppRooms::joinPresence(const std::string& room, const std::string& nick) {
  catchUpDue_.erase(room);
  std::string history = "<history maxstanzas='0'/>";
  if (groups_.contains(room)) {
    auto point = points_.find(room);
    const bool known = point != points_.end() && !point->second.empty();
    auto archive = archives_.find(room);
    // A time still to come (a stamp that was never the server's) would hide what was said.
    std::int64_t since = known ? std::min(point->second.time, serverNowMs()) : 0;
    if (!known) {
      // Entered for the first time here: it picks up from the archive's newest at entry.
      fresh_.insert(room);
    }
    if (known && archive != archives_.end() && archive->second) {
      // The history too would come ahead of the archive's pages, and only its newest part.
      catchUpDue_.insert(room);
      history = "<history maxchars='0'/>";
    } else {
      history = since > kClockAllowanceMs ? fmt::format("<history maxstanzas='{}' since='{}'/>", kHistoryLength,
                                                        isoTime(since - kClockAllowanceMs))
                                          : fmt::format("<history maxstanzas='{}'/>", kHistoryLength);
    }
  }
  return fmt::format("<presence to='{}/{}'><x xmlns='{}'>{}</x></presence>", xmppEscape(roomJid(room)),
                     xmppEscape(nick.empty() ? user_ : nick), kMucNs, history);
}

void XmppRooms::create(const ChatGroupRequest& request, GroupReply done) {
  // Unique across devices and runs: a room id met again would be another group's room.
  ChatGroup group{"g" + newChatMessageId(), request.subject, false};
  groups_[group.groupId] = group;
  link_.enterRoom(group.groupId, [this, group, request, done](base::Status joined) {
    if (!joined.ok()) {
      groups_.erase(group.groupId);  // no room was made: no group to list
      return done(joined.error());
    }
    link_.sendStanza(groupConfig(group.groupId, group.subject, nextId_++));
    remember(group);
    for (const auto& invitee : request.invitees) {
      if (invitee.empty() || invitee == user_) { continue; }
      invite(group, invitee, request.welcomeMessage);
    }
    // Answered after a round trip: by then the server has routed the invitations.
    link_.sendRequest(
        domain_,
        fmt::format("<iq type='get' to='{}' id='{{id}}'><ping xmlns='urn:xmpp:ping'/></iq>", xmppEscape(domain_)),
        [group, done](xmpp_stanza_t* answer) {
          if (!answer) { return done(base::Error{kChatErrorNetwork, "connection lost"}); }
          done(group);
        });
  });
}

std::string XmppRooms::groupConfig(const std::string& room, const std::string& name, std::uint64_t id) const {
  return fmt::format(
      "<iq type='set' to='{}' id='cfg{}'><query xmlns='http://jabber.org/protocol/muc#owner'>"
      "<x xmlns='jabber:x:data' type='submit'>"
      "<field var='FORM_TYPE'><value>http://jabber.org/protocol/muc#roomconfig</value></field>"
      "<field var='muc#roomconfig_persistentroom'><value>1</value></field>"
      "<field var='muc#roomconfig_membersonly'><value>1</value></field>"
      "<field var='muc#roomconfig_publicroom'><value>0</value></field>"
      "<field var='muc#roomconfig_whois'><value>anyone</value></field>"
      "<field var='muc#roomconfig_historylength'><value>{}</value></field>"
      "<field var='muc#roomconfig_roomname'><value>{}</value></field>"
      "</x></query></iq>",
      xmppEscape(roomJid(room)), id, kHistoryLength, xmppText(name));
}

std::string XmppRooms::showRealAddresses(const std::string& room, std::uint64_t id) const {
  return fmt::format(
      "<iq type='set' to='{}' id='cfg{}'><query xmlns='http://jabber.org/protocol/muc#owner'>"
      "<x xmlns='jabber:x:data' type='submit'>"
      "<field var='FORM_TYPE'><value>http://jabber.org/protocol/muc#roomconfig</value></field>"
      "<field var='muc#roomconfig_whois'><value>anyone</value></field>"
      "</x></query></iq>",
      xmppEscape(roomJid(room)), id);
}

void XmppRooms::invite(const ChatGroup& group, const std::string& invitee, const std::string& reason) {
  std::string room = roomJid(group.groupId);
  // A member first: the room lets in members only, and the server takes the two in order.
  link_.sendStanza(
      fmt::format("<iq type='set' to='{}' id='aff{}'><query xmlns='http://jabber.org/protocol/muc#admin'>"
                  "<item affiliation='member' jid='{}'/></query></iq>",
                  xmppEscape(room), nextId_++, xmppEscape(userJid(invitee))));
  link_.sendStanza(
      fmt::format("<message to='{}' id='inv{}'><x xmlns='{}' jid='{}' reason='{}'/>"
                  "<group xmlns='{}' id='{}' subject='{}'/></message>",
                  xmppEscape(userJid(invitee)), nextId_++, kConferenceNs, xmppEscape(room), xmppEscape(reason),
                  kGroupNs, xmppEscape(group.groupId), xmppEscape(group.subject)));
}

// ---- The list kept by the server.

void XmppRooms::connected() {
  synced_ = false;
  legacy_ = false;
  legacyRead_ = false;
  legacyList_.clear();
  pending_ = 1;  // the list itself
  for (const auto& [room, name] : std::exchange(invitedAway_, {})) {
    honourInvitation(room, name, /*pointIsItsOwn=*/false);
  }
  link_.sendRequest({},
                    fmt::format("<iq type='get' id='{{id}}'><pubsub xmlns='{}'><items node='{}'/></pubsub></iq>",
                                kPubsubNs, kBookmarksNs),
                    [this](xmpp_stanza_t* answer) {
                      if (!answer) { return; }  // the next connection reads them again
                      // No answer in time: the list is not known to be empty, only unread.
                      if (xmppTimedOut(answer)) { return connected(); }
                      xmpp_stanza_t* error = xmpp_stanza_get_child_by_name(answer, "error");
                      if (!error || xmpp_stanza_get_child_by_name(error, "item-not-found")) {
                        return readBookmarks(answer, /*legacy=*/false);
                      }
                      // No bookmarks node on this server: the older list in private storage.
                      legacy_ = true;
                      link_.sendRequest({},
                                        fmt::format("<iq type='get' id='{{id}}'><query xmlns='jabber:iq:private'>"
                                                    "<storage xmlns='{}'/></query></iq>",
                                                    kLegacyBookmarksNs),
                                        [this](xmpp_stanza_t* legacyAnswer) {
                                          if (xmppTimedOut(legacyAnswer)) { return connected(); }
                                          if (legacyAnswer) { readBookmarks(legacyAnswer, /*legacy=*/true); }
                                        });
                    });
}

void XmppRooms::readBookmarks(xmpp_stanza_t* answer, bool legacy) {
  std::vector<std::pair<std::string, std::string>> found;  // room, name
  if (legacy) {
    xmpp_stanza_t* query = xmpp_stanza_get_child_by_ns(answer, "jabber:iq:private");
    xmpp_stanza_t* storage = query ? xmpp_stanza_get_child_by_ns(query, kLegacyBookmarksNs) : nullptr;
    // Without the list as it is, nothing is written: a whole list from what this session
    // knows would drop the rest.
    legacyRead_ = !isError(answer);
    for (xmpp_stanza_t* c = storage ? xmpp_stanza_get_children(storage) : nullptr; c; c = xmpp_stanza_get_next(c)) {
      std::string jid = attribute(c, "jid");
      found.emplace_back(jid, attribute(c, "name"));
      char* text = nullptr;
      size_t length = 0;
      const char* name = xmpp_stanza_get_name(c);  // none for text between the entries
      if (!legacyRead_ || !name || xmpp_stanza_to_text(c, &text, &length) != XMPP_EOK) { continue; }
      legacyList_.emplace_back(std::string_view(name) == "conference" ? jid : "", std::string(text, length));
      xmpp_free(link_.context(), text);
    }
    if (legacyRead_ && !legacyEdits_.empty()) { writeLegacyBookmarks(); }
  } else {
    xmpp_stanza_t* pubsub = xmpp_stanza_get_child_by_ns(answer, kPubsubNs);
    xmpp_stanza_t* items = pubsub ? xmpp_stanza_get_child_by_name(pubsub, "items") : nullptr;
    for (xmpp_stanza_t* item = items ? xmpp_stanza_get_children(items) : nullptr; item;
         item = xmpp_stanza_get_next(item)) {
      xmpp_stanza_t* conference = xmpp_stanza_get_child_by_name_and_ns(item, "conference", kBookmarksNs);
      found.emplace_back(attribute(item, "id"), attribute(conference, "name"));
    }
  }
  for (const auto& [listed, bookmarkName] : found) {
    const std::string jid = xmppPrepared(listed);  // as the server routes it
    std::string room = xmppNode(jid.c_str());
    if (room.empty() || !xmppSameAddress(xmppDomain(jid.c_str()), conference_)) { continue; }  // another service's room
    lookUpBookmarked(room, bookmarkName);
  }
  --pending_;
  synced_ = true;
  answerWaiting();
}

void XmppRooms::lookUpBookmarked(const std::string& room, const std::string& name) {
  // A room disbanded while we were away would be made anew by entering it: ask first.
  ++pending_;
  link_.sendRequest(roomJid(room),
                    fmt::format("<iq type='get' to='{}' id='{{id}}'><query xmlns='{}'/></iq>",
                                xmppEscape(roomJid(room)), kDiscoInfoNs),
                    [this, room, name](xmpp_stanza_t* info) {
                      if (!info) { return; }
                      --pending_;
                      if (xmppTimedOut(info)) {
                        lookUpBookmarked(room, name);  // no word yet: the room may well be there
                      } else if (isError(info)) {
                        xmpp_stanza_t* error = xmpp_stanza_get_child_by_name(info, "error");
                        if (error && xmpp_stanza_get_child_by_name(error, "item-not-found")) { forget(room); }
                      } else {
                        noteArchive(room, info);
                        std::string current = roomName(info);
                        groups_[room] = ChatGroup{room, current.empty() ? name : current, false};
                        if (!link_.inRoom(room)) {
                          link_.enterRoom(room, [this, room](base::Status entered) {
                            // Removed while away: not listed now (the bookmark stays, in
                            // case the room only failed for the moment).
                            if (!entered.ok()) { groups_.erase(room); }
                          });
                        }
                      }
                      answerWaiting();
                    });
}

void XmppRooms::fetch(GroupsReply reply, bool online) {
  waiting_.push_back(std::move(reply));
  if (online) { return answerWaiting(); }
  std::vector<ChatGroup> list;
  for (const auto& [id, group] : groups_) { list.push_back(group); }
  for (const auto& waiting : std::exchange(waiting_, {})) { waiting(list); }
}

void XmppRooms::answerWaiting() {
  if (!synced_ || pending_ > 0 || waiting_.empty()) { return; }
  // A round trip first: invitations the server already holds for us are in by its answer.
  link_.sendRequest(
      domain_,
      fmt::format("<iq type='get' to='{}' id='{{id}}'><ping xmlns='urn:xmpp:ping'/></iq>", xmppEscape(domain_)),
      [this, replies = std::exchange(waiting_, {})](xmpp_stanza_t* answer) mutable {
        // An invitation came in ahead of the answer: listed too, once its room is known.
        if (answer && pending_ > 0) {
          std::move(replies.begin(), replies.end(), std::back_inserter(waiting_));
          return;
        }
        std::vector<ChatGroup> list;
        for (const auto& [id, group] : groups_) { list.push_back(group); }
        for (const auto& reply : replies) { reply(list); }
      });
}

void XmppRooms::disconnected() {
  synced_ = false;
  pending_ = 0;
  // What was held comes again: the next catch-up starts before it.
  for (auto& [room, catchUp] : std::exchange(catchUps_, {})) {
    for (const auto& message : catchUp.held) { link_.letGo(message->wireMark); }
  }
  catchUpDue_.clear();
  frozen_.clear();  // the next entry asks from the point, before what was not kept
  newest_.clear();
  newestAt_.clear();
}

void XmppRooms::signedOut() {
  disconnected();
  groups_.clear();
  archives_.clear();
  fresh_.clear();
  synced_ = false;
  pending_ = 0;
  legacyRead_ = false;
  legacyList_.clear();
  legacyEdits_.clear();
  invitedAway_.clear();
  entering_.clear();
  for (const auto& reply : std::exchange(waiting_, {})) { reply(base::Error{kChatErrorNotLoggedIn, "not signed in"}); }
}

void XmppRooms::remember(const ChatGroup& group) {
  groups_[group.groupId] = group;
  auto point = points_.find(group.groupId);
  if (point == points_.end() || point->second.empty()) {
    // Made here: ours from now on, kept at once; the archive's newest id takes its place
    // once known (now when in the room already, else at the entry).
    setPoint(group.groupId, GroupResumePoint{{}, serverNowMs()});
    if (link_.inRoom(group.groupId)) {
      askNewest(group.groupId);
    } else {
      fresh_.insert(group.groupId);
    }
  }
  if (legacy_) { return editLegacyBookmark(group.groupId, group); }
  link_.sendStanza(fmt::format(
      "<iq type='set' id='bm{}'><pubsub xmlns='{}'><publish node='{}'><item id='{}'>"
      "<conference xmlns='{}' name='{}' autojoin='true'><nick>{}</nick></conference></item></publish>"
      "<publish-options><x xmlns='{}' type='submit'>"
      "<field var='FORM_TYPE' type='hidden'><value>http://jabber.org/protocol/pubsub#publish-options</value></field>"
      "<field var='pubsub#persist_items'><value>true</value></field>"
      "<field var='pubsub#max_items'><value>max</value></field>"
      "<field var='pubsub#send_last_published_item'><value>never</value></field>"
      "<field var='pubsub#access_model'><value>whitelist</value></field>"
      "</x></publish-options></pubsub></iq>",
      nextId_++, kPubsubNs, kBookmarksNs, xmppEscape(roomJid(group.groupId)), kBookmarksNs, xmppEscape(group.subject),
      xmppText(user_), kDataNs));
}

void XmppRooms::forget(const std::string& room) {
  groups_.erase(room);
  points_.erase(room);
  if (auto waiting = unsettled_.find(room); waiting != unsettled_.end()) {
    for (const auto& [mark, point] : waiting->second) {
      waitingMarks_.erase(mark);
      settledAhead_.erase(mark);
    }
    unsettled_.erase(waiting);
  }
  floors_.erase(room);
  fresh_.erase(room);
  if (auto catchUp = catchUps_.find(room); catchUp != catchUps_.end()) {
    for (const auto& message : catchUp->second.held) { link_.letGo(message->wireMark); }
    catchUps_.erase(catchUp);
  }
  if (legacy_) { return editLegacyBookmark(room, std::nullopt); }
  link_.sendStanza(
      fmt::format("<iq type='set' id='bm{}'><pubsub xmlns='{}'><retract node='{}' notify='true'>"
                  "<item id='{}'/></retract></pubsub></iq>",
                  nextId_++, kPubsubNs, kBookmarksNs, xmppEscape(roomJid(room))));
}

void XmppRooms::editLegacyBookmark(const std::string& room, std::optional<ChatGroup> group) {
  legacyEdits_[room] = std::move(group);
  if (legacyRead_) { writeLegacyBookmarks(); }
}

void XmppRooms::writeLegacyBookmarks() {
  for (auto& [room, group] : std::exchange(legacyEdits_, {})) {
    std::string jid = roomJid(room);
    auto same = [&jid](const auto& entry) { return entry.first == jid; };
    auto at = std::find_if(legacyList_.begin(), legacyList_.end(), same) - legacyList_.begin();
    std::erase_if(legacyList_, same);
    if (!group) { continue; }
    at = std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(legacyList_.size()));
    legacyList_.emplace(legacyList_.begin() + at, jid,
                        fmt::format("<conference jid='{}' name='{}' autojoin='true'><nick>{}</nick></conference>",
                                    xmppEscape(jid), xmppEscape(group->subject), xmppText(user_)));
  }
  std::string list;
  for (const auto& [jid, entry] : legacyList_) { list += entry; }
  link_.sendStanza(
      fmt::format("<iq type='set' id='bm{}'><query xmlns='jabber:iq:private'><storage xmlns='{}'>{}"
                  "</storage></query></iq>",
                  nextId_++, kLegacyBookmarksNs, list));
}

void XmppRooms::left(const std::string& room, bool destroyed, bool removed) {
  if (!destroyed && !removed) { return; }  // a lost connection or a server going down: still ours
  auto it = groups_.find(room);
  if (it == groups_.end() && !destroyed) { return; }
  ChatGroup group = it != groups_.end() ? it->second : ChatGroup{room, {}, false};
  if (it != groups_.end()) { forget(room); }
  link_.tellSink([group, destroyed](ChatBackendSink& sink) { sink.groupLeft(group, destroyed ? 2 : 1); });
}

// ---- Catching up from the room's archive.

void XmppRooms::noteArchive(const std::string& room, xmpp_stanza_t* info) {
  bool archive = false;
  xmpp_stanza_t* query = info ? xmpp_stanza_get_child_by_ns(info, kDiscoInfoNs) : nullptr;
  for (xmpp_stanza_t* c = query ? xmpp_stanza_get_children(query) : nullptr; c; c = xmpp_stanza_get_next(c)) {
    const char* name = xmpp_stanza_get_name(c);
    if (name && std::string_view(name) == "feature" && attribute(c, "var") == kMamNs) { archive = true; }
  }
  archives_[room] = archive;
}

void XmppRooms::entered(const std::string& room) {
  if (groups_.contains(room) && !archives_.contains(room)) {
    // Entered with its history this time (made here, or an invitation): known for the next.
    link_.sendRequest(roomJid(room),
                      fmt::format("<iq type='get' to='{}' id='{{id}}'><query xmlns='{}'/></iq>",
                                  xmppEscape(roomJid(room)), kDiscoInfoNs),
                      [this, room](xmpp_stanza_t* info) {
                        if (info && !isError(info)) { noteArchive(room, info); }
                      });
  }
  if (fresh_.erase(room) != 0 && groups_.contains(room)) { askNewest(room); }
  if (catchUpDue_.erase(room) != 0) { startCatchUp(room); }
}

void XmppRooms::askNewest(const std::string& room) {
  // The last item of the whole archive: what the room said before we were in is not ours.
  const std::string queryId = xmppUnguessableId("nw");
  newest_[queryId] = room;
  link_.sendRequest(roomJid(room),
                    fmt::format("<iq type='set' to='{}' id='{{id}}'><query xmlns='{}' queryid='{}'>"
                                "<set xmlns='{}'><max>1</max><before/></set></query></iq>",
                                xmppEscape(roomJid(room)), kMamNs, queryId, kRsmNs),
                    [this, room, queryId](xmpp_stanza_t* answer) {
                      if (!newest_.erase(queryId)) { return; }  // the connection ended meanwhile
                      const auto at = newestAt_.extract(queryId);
                      xmpp_stanza_t* fin =
                          isError(answer) ? nullptr : xmpp_stanza_get_child_by_name_and_ns(answer, "fin", kMamNs);
                      xmpp_stanza_t* set = fin ? xmpp_stanza_get_child_by_name_and_ns(fin, "set", kRsmNs) : nullptr;
                      std::string last = set ? xmppChildText(link_.context(), set, "last", nullptr) : "";
                      // A message of the room taken in meanwhile has set it already; without
                      // an archive (or an empty one), from now on.
                      // A catch-up under way (by the time kept meanwhile) brings what the
                      // archive's newest would skip.
                      auto point = points_.find(room);
                      if (!groups_.contains(room) || (point != points_.end() && !point->second.archiveId.empty()) ||
                          unsettled_.contains(room) || catchUps_.contains(room)) {
                        return;
                      }
                      setPoint(room, GroupResumePoint{last, last.empty() || !at ? serverNowMs() : at.mapped()});
                    });
}

void XmppRooms::startCatchUp(const std::string& room) {
  // After the archive's id of the newest message kept; by time only where none is known.
  // A message the room sends from now on is in one of the pages (the server archives it
  // before it sends it on), so live ones wait for them.
  const GroupResumePoint point = points_[room];
  // What fills a gap goes under what came after it, and over the message the point names.
  floors_[room] = std::max(point.time, point.shownAt);
  CatchUp catchUp;
  // Only the archive knows it: anyone can send the app a message that looks like a page.
  catchUp.queryId = xmppUnguessableId("cu");
  if (point.archiveId.empty()) {
    // A time still to come (a stamp that was never the server's) would skip what was said.
    const std::int64_t since = std::min(point.time, serverNowMs());
    catchUp.start = isoTime(std::max<std::int64_t>(0, since - kClockAllowanceMs));
  }
  catchUps_[room] = std::move(catchUp);
  askArchive(room, point.archiveId);
}

void XmppRooms::askArchive(const std::string& room, const std::string& after) {
  const CatchUp& catchUp = catchUps_.at(room);
  std::string start =
      catchUp.start.empty() ? "" : fmt::format("<field var='start'><value>{}</value></field>", catchUp.start);
  link_.sendRequest(
      roomJid(room),
      fmt::format("<iq type='set' to='{}' id='{{id}}'><query xmlns='{}' queryid='{}'>"
                  "<x xmlns='{}' type='submit'><field var='FORM_TYPE' type='hidden'><value>{}</value></field>"
                  "{}</x><set xmlns='{}'><max>{}</max>{}</set></query></iq>",
                  xmppEscape(roomJid(room)), kMamNs, xmppEscape(catchUp.queryId), kDataNs, kMamNs, start, kRsmNs,
                  kArchivePage, after.empty() ? "" : "<after>" + xmppText(after) + "</after>"),
      [this, room, after, queryId = catchUp.queryId](xmpp_stanza_t* answer) {
        auto it = catchUps_.find(room);
        if (!answer || it == catchUps_.end() || it->second.queryId != queryId) { return; }  // ended meanwhile
        CatchUp& catchUp = it->second;
        xmpp_stanza_t* fin = isError(answer) ? nullptr : xmpp_stanza_get_child_by_name_and_ns(answer, "fin", kMamNs);
        if (!fin) {
          xmpp_stanza_t* error = xmpp_stanza_get_child_by_name(answer, "error");
          if (catchUp.start.empty() && error && xmpp_stanza_get_child_by_name(error, "item-not-found")) {
            // The archive no longer knows the id: from the time of the newest message the
            // room sent, as far as this catch-up took it in (no time: the whole archive).
            const std::int64_t since = points_[room].time;
            catchUp.start = isoTime(std::max<std::int64_t>(0, since - kClockAllowanceMs));
            return askArchive(room, {});
          }
          catchUp.failures = std::min(catchUp.failures + 1, 16);
          const double wait = std::min(kLastRetrySeconds, kFirstRetrySeconds * (1 << (catchUp.failures - 1)));
          return link_.later(wait, [this, room, after, queryId] {
            auto again = catchUps_.find(room);
            if (again != catchUps_.end() && again->second.queryId == queryId) { askArchive(room, after); }
          });
        }
        catchUp.failures = 0;
        xmpp_stanza_t* set = xmpp_stanza_get_child_by_name_and_ns(fin, "set", kRsmNs);
        std::string last = set ? xmppChildText(link_.context(), set, "last", nullptr) : "";
        const std::string complete = attribute(fin, "complete");
        if (complete != "true" && complete != "1" && !last.empty()) { return askArchive(room, last); }
        endCatchUp(room);
      });
}

void XmppRooms::endCatchUp(const std::string& room) {
  auto catchUp = catchUps_.extract(room);
  if (catchUp.empty()) { return; }
  for (auto& message : catchUp.mapped().held) {
    message->timestamp = noteMessage(room, message->timestamp, message->roomPoint, message->wireMark);
    link_.deliver(std::move(message));
  }
}

bool XmppRooms::catchUpBrings(const std::string& room, xmpp_stanza_t* stanza) const {
  // The room's history (its stamp) is no live message; a member's own stamp makes none.
  if (!catchUps_.contains(room) || xmppStampBy(stanza, roomJid(room))) { return false; }
  return !pointOf(room, stanza).archiveId.empty();
}

void XmppRooms::hold(std::shared_ptr<ChatMessage> message) {
  auto catchUp = catchUps_.find(message->to);
  if (catchUp == catchUps_.end()) { return link_.deliver(std::move(message)); }
  catchUp->second.held.push_back(std::move(message));
}

xmpp_stanza_t* XmppRooms::archived(xmpp_stanza_t* stanza) {
  xmpp_stanza_t* result = xmpp_stanza_get_child_by_name_and_ns(stanza, "result", kMamNs);
  // The room relays an invitation from its own address with what the inviter put in it:
  // that is never a page of the archive's.
  if (!result || carriesInvitation(stanza)) { return nullptr; }
  const char* from = xmpp_stanza_get_from(stanza);
  if (!from || !xmppSameAddress(xmppDomain(from), conference_) || !xmppResource(from).empty()) { return nullptr; }
  std::string room = xmppNode(from);
  xmpp_stanza_t* forwarded = xmpp_stanza_get_child_by_name_and_ns(result, "forwarded", kForwardNs);
  if (auto newest = newest_.find(attribute(result, "queryid")); newest != newest_.end() && newest->second == room) {
    // The archive's newest message at our first entry: only its time is wanted.
    xmpp_stanza_t* stamp = forwarded ? xmpp_stanza_get_child_by_name_and_ns(forwarded, "delay", kDelayNs) : nullptr;
    const char* at = stamp ? xmpp_stanza_get_attribute(stamp, "stamp") : nullptr;
    if (at) { newestAt_[newest->first] = xmppStampMs(at, serverNowMs()); }
    return nullptr;
  }
  auto it = catchUps_.find(room);
  if (it == catchUps_.end() || attribute(result, "queryid") != it->second.queryId) { return nullptr; }
  xmpp_stanza_t* message = forwarded ? xmpp_stanza_get_child_by_name(forwarded, "message") : nullptr;
  const char* sender = message ? xmpp_stanza_get_from(message) : nullptr;
  if (!sender || xmppNode(sender) != room || !xmppSameAddress(xmppDomain(sender), conference_)) { return nullptr; }
  // Dated by the archive alone, as the room's history is: a stamp the member put on its
  // message stops being one (libstrophe removes no child; renamed, nothing reads it).
  for (xmpp_stanza_t* own; (own = xmpp_stanza_get_child_by_name_and_ns(message, "delay", kDelayNs));) {
    xmpp_stanza_set_name(own, "sender-delay");
  }
  xmpp_stanza_t* delay = xmpp_stanza_get_child_by_name_and_ns(forwarded, "delay", kDelayNs);
  if (delay) {
    xmpp_stanza_t* copy = xmpp_stanza_copy(delay);
    xmpp_stanza_set_attribute(copy, "from", roomJid(room).c_str());
    xmpp_stanza_add_child(message, copy);
    xmpp_stanza_release(copy);
  }
  // The archive id, as the room marks what it sends live.
  xmpp_stanza_t* id = xmpp_stanza_new(link_.context());
  xmpp_stanza_set_name(id, "stanza-id");
  xmpp_stanza_set_ns(id, kStanzaIdNs);
  xmpp_stanza_set_attribute(id, "by", roomJid(room).c_str());
  xmpp_stanza_set_attribute(id, "id", attribute(result, "id").c_str());
  xmpp_stanza_add_child(message, id);
  xmpp_stanza_release(id);
  return message;
}

// ---- Invitations and applications.

bool XmppRooms::message(xmpp_stanza_t* stanza, bool keptOffline) {
  xmpp_ctx_t* ctx = link_.context();
  const char* from = xmpp_stanza_get_from(stanza);
  const char* type = xmpp_stanza_get_type(stanza);
  // What a member says in a room is no invitation, whatever it carries.
  if (!from || (type && std::string_view(type) == "groupchat")) { return false; }
  xmpp_stanza_t* direct = xmpp_stanza_get_child_by_name_and_ns(stanza, "x", kConferenceNs);
  xmpp_stanza_t* mucUser = xmpp_stanza_get_child_by_name_and_ns(stanza, "x", kXmppMucUserNs);
  xmpp_stanza_t* mediated = mucUser ? xmpp_stanza_get_child_by_name(mucUser, "invite") : nullptr;
  if (direct || mediated) {
    // A mediated invitation comes from the room (the server adds the direct form to it).
    // The inviter writes the direct one's address: as the server would route it.
    std::string jid = xmppPrepared(direct ? attribute(direct, "jid") : from);
    std::string room = xmppNode(jid.c_str());
    if (room.empty() || !xmppSameAddress(xmppDomain(jid.c_str()), conference_)) { return true; }
    xmpp_stanza_t* ours = xmpp_stanza_get_child_by_name_and_ns(stanza, "group", kGroupNs);
    // A member from the invitation on: what was said since is theirs to read. One kept
    // offline carries the server's stamp of when it took it, after the inviter's children;
    // one taken live, its arrival by the server's clock. Never later than the server's now:
    // what the room says until then would be skipped.
    const std::int64_t now = serverNowMs();
    const char* stamp = keptOffline ? xmppStampBy(stanza, domain_) : nullptr;
    auto point = points_.find(room);
    const bool member = point != points_.end() && !point->second.empty();
    if (member) {
      // A member already: it goes on from where it was.
    } else {
      // From the invitation on (taken while away: the server's stamp of it), kept at once,
      // before the entry: a kill before the room is entered still picks up from here.
      setPoint(room, GroupResumePoint{{}, std::min(xmppStampMs(stamp, now), now)});
    }
    honourInvitation(room, attribute(ours, "subject"), /*pointIsItsOwn=*/!member);
    return true;
  }
  if (mucUser && xmpp_stanza_get_child_by_name(mucUser, "decline")) { return true; }

  xmpp_stanza_t* form = xmpp_stanza_get_child_by_name_and_ns(stanza, "x", kDataNs);
  if (!form || formValue(ctx, form, "FORM_TYPE") != kRegisterForm) { return false; }
  std::string sender = xmppNode(from);
  if (sender.empty() || xmppSameAddress(xmppBare(from), userJid(user_)) ||
      !xmppSameAddress(xmppDomain(from), domain_)) {
    return true;
  }
  std::string roomAddress = xmppPrepared(formValue(ctx, form, kRoomField));
  std::string room = xmppNode(roomAddress.c_str());
  if (room.empty() || !xmppSameAddress(xmppDomain(roomAddress.c_str()), conference_)) { return true; }
  if (attribute(form, "type") == "form") {
    // An application to one of our groups (for another, there is nothing we could grant).
    auto it = groups_.find(room);
    if (it == groups_.end()) { return true; }
    std::string reason = formValue(ctx, form, "muc#register_faqentry");
    link_.tellSink([group = it->second, sender, reason](ChatBackendSink& sink) {
      sink.joinApplied(group.groupId, group.subject, sender, reason);
    });
    return true;
  }
  std::string allow = formValue(ctx, form, "muc#register_allow");
  if (allow == "0" || allow == "false") {
    std::string name = formValue(ctx, form, kRoomNameField);
    std::string reason = xmppChildText(ctx, stanza, "body", nullptr);
    link_.tellSink([sender, name = name.empty() ? room : name, reason](ChatBackendSink& sink) {
      sink.joinRefused(sender, name, reason);
    });
  }
  return true;  // granted: the invitation that follows lets us in
}

void XmppRooms::honourInvitation(const std::string& room, const std::string& name, bool pointIsItsOwn) {
  auto join = [this, room](const std::string& named) {
    if (entering_.contains(room)) { return; }  // invited again on the way in: the room decides
    // A group of ours keeps the name it has: an invitation from anyone names nothing.
    auto ours = groups_.find(room);
    const bool known = ours != groups_.end();
    ChatGroup group{room, known && !ours->second.subject.empty() ? ours->second.subject : named, false};
    auto admit = [this, group] {
      remember(group);
      // The app lists it by its name from now on, not by the room's address.
      link_.tellSink([group](ChatBackendSink& sink) { sink.groupUpdated(group); });
    };
    if (known || link_.inRoom(room)) {
      admit();
      if (!link_.inRoom(room)) {
        link_.enterRoom(room, [](base::Status) {});
      }
      return;
    }
    // Listed and kept once the room has let the person in: a room that turns them away (a
    // stranger's invitation to a room for members only) is no group of theirs. Known for
    // the session meanwhile, so that the entry asks for what was said since the invitation,
    // and the group list waits for the answer.
    groups_[room] = group;
    entering_.insert(room);
    ++pending_;
    link_.enterRoom(room, [this, room, group, admit](base::Status entered) {
      if (entering_.erase(room) == 0) { return; }  // signed out meanwhile
      pending_ = std::max(0, pending_ - 1);        // a connection that ended counts afresh
      if (entered.ok()) {
        admit();
      } else if (entered.error().code == kChatErrorNetwork) {
        // Cut off on the way in: tried again on the next connection.
        groups_.erase(room);
        invitedAway_[room] = group.subject;
      } else {
        groups_.erase(room);
        dropInvitation(room);
      }
      answerWaiting();
    });
  };
  // The room's own name wins over the invitation's (which another client leaves out). Whether the room
  // keeps an archive is known before the entry, so a catch-up reads it.
  ++pending_;
  link_.sendRequest(roomJid(room),
                    fmt::format("<iq type='get' to='{}' id='{{id}}'><query xmlns='{}'/></iq>",
                                xmppEscape(roomJid(room)), kDiscoInfoNs),
                    [this, room, name, join, pointIsItsOwn](xmpp_stanza_t* info) {
                      if (!info) { return; }
                      --pending_;
                      // Only a room that says it exists is entered: entering one that does
                      // not would make it, open to whoever named it. No word in time: asked again.
                      if (xmppTimedOut(info)) {
                        honourInvitation(room, name, pointIsItsOwn);
                      } else if (!isError(info)) {
                        noteArchive(room, info);
                        const std::string own = roomName(info);
                        join(own.empty() ? name : own);
                      } else if (pointIsItsOwn && !groups_.contains(room)) {
                        dropInvitation(room);  // no such room
                      }
                      answerWaiting();
                    });
}

void XmppRooms::dropInvitation(const std::string& room) {
  points_.erase(room);
  floors_.erase(room);
  fresh_.erase(room);
  archives_.erase(room);
  // The point kept at the invitation goes too: a stranger may name any number of rooms.
  link_.tellSink([room](ChatBackendSink& sink) { sink.groupResumePoint(room, GroupResumePoint{}); });
}

void XmppRooms::acceptApplication(const std::string& room, const std::string& applicant) {
  auto it = groups_.find(room);
  if (it == groups_.end()) { return; }
  answerApplication(room, applicant, /*allow=*/true, {});
  invite(it->second, applicant, {});
}

void XmppRooms::declineApplication(const std::string& room, const std::string& applicant, const std::string& reason) {
  if (!groups_.contains(room)) { return; }
  answerApplication(room, applicant, /*allow=*/false, reason);
}

void XmppRooms::answerApplication(const std::string& room, const std::string& applicant, bool allow,
                                  const std::string& reason) {
  // The reason as the body: a client that does not know the form still shows it.
  std::string body = reason.empty() ? "" : "<body>" + xmppText(reason) + "</body>";
  link_.sendStanza(
      fmt::format("<message to='{}' id='reg{}'>{}<x xmlns='{}' type='submit'>"
                  "<field var='FORM_TYPE' type='hidden'><value>{}</value></field>"
                  "<field var='{}'><value>{}</value></field>"
                  "<field var='{}'><value>{}</value></field>"
                  "<field var='muc#register_allow'><value>{}</value></field></x></message>",
                  xmppEscape(userJid(applicant)), nextId_++, body, kDataNs, kRegisterForm, kRoomField,
                  xmppText(roomJid(room)), kRoomNameField, xmppText(groups_[room].subject), allow ? 1 : 0));
}

}  // namespace sdk
