#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

/// What the app has kept of what the server sent, and so what the server and the senders
/// may hear of it. Stream management (XEP-0198) counts every stanza the server sends; the
/// stanzas handed to the app (messages, receipts, read markers) get a mark each and stay
/// open until the app settles them, as kept or as dropped, in whatever order its words
/// come (a live message may be kept before the sign-in's held catch-up). The server hears
/// a count that stops short of the first open stanza, so a stanza the app never kept (it
/// died first, or the store failed to write it) comes again on the next connection; a
/// sender who asked for a receipt hears it once its message is kept, and never for one
/// dropped. Plain data: the caller's thread only.
class XmppAckLedger {
 public:
  // A new stream: nothing counted yet. Receipts held for stanzas of an earlier stream stay
  // (they leave once the app keeps those), but only this stream's stanzas hold the count.
  void restart();
  // Signed out: nothing is held any more.
  void clear();
  // The server's <enabled/>: its stanzas count from here. stopCounting: a refusal, or the
  // stream ended.
  void startCounting() { counting_ = true; }
  void stopCounting() { counting_ = false; }
  bool counting() const { return counting_; }
  // Every stanza the server sends.
  void countIncoming() {
    if (counting_) { ++seen_; }
  }

  // The stanza counted last goes to the app: the count stops short of it until the app
  // settles it. `receipt` (empty: none) leaves once the app keeps it. Marks grow for good,
  // across streams.
  std::uint64_t handOver(std::string receipt = {});
  // The app's word on stanzas handed over: `kept` it keeps (on disk by now), `dropped` it
  // never will. Marks it names in neither stay open. Answers the receipts that may leave
  // now, in the order their stanzas came.
  std::vector<std::string> settle(std::vector<std::uint64_t> kept, const std::vector<std::uint64_t>& dropped);
  // How many stanzas the server may count as handled: all that came before the first one
  // still open.
  std::uint64_t handled() const;
  bool holdsReceipts() const { return !receipts_.empty(); }

  // The server asked for the count: the answer is owed until the app has settled what came
  // before the request, and then one answer does.
  void asked();
  bool answerOwed() const { return owed_; }
  // The count to tell the server now, when an answer is owed and may go.
  std::optional<std::uint64_t> dueAnswer();
  // The count to tell the server when the stream closes, if it moved since the last answer.
  std::optional<std::uint64_t> closingAnswer();

 private:
  std::uint64_t answer();

  bool counting_ = false;
  std::uint64_t seen_ = 0;      // the server's stanzas counted on this stream
  std::uint64_t marks_ = 0;     // handed over so far
  std::uint64_t answered_ = 0;  // the count last told the server
  std::uint64_t owedUntil_ = 0;
  bool owed_ = false;
  std::map<std::uint64_t, std::uint64_t> open_;    // this stream's counted stanzas not settled: mark → count
  std::map<std::uint64_t, std::string> receipts_;  // held receipts, by the mark of their message
};

}  // namespace sdk
