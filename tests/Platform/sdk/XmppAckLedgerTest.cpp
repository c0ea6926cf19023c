// What the server and the senders may hear of the stanzas handed to the app, whatever the
// order in which the app settles them.

#include "Platform/sdk/XmppAckLedger.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using sdk::XmppAckLedger;
using Marks = std::vector<std::uint64_t>;
using Receipts = std::vector<std::string>;

// A stream whose server counts: `stanzas` of its own first (a roster answer...), uncounted
// by the app.
XmppAckLedger counting(int stanzas = 0) {
  XmppAckLedger ledger;
  ledger.restart();
  ledger.startCounting();
  for (int i = 0; i < stanzas; ++i) { ledger.countIncoming(); }
  return ledger;
}

// The next stanza from the server, handed to the app.
std::uint64_t arrive(XmppAckLedger& ledger, std::string receipt = {}) {
  ledger.countIncoming();
  return ledger.handOver(std::move(receipt));
}

// The sign-in's catch-up is held until the server has pushed all of it; what comes live
// meanwhile is kept first. The count covers only a run of settled stanzas.
TEST(XmppAckLedgerTest, TheCountStopsShortOfTheFirstStanzaStillOpen) {
  auto ledger = counting(/*stanzas=*/1);
  const std::uint64_t held[] = {arrive(ledger, "r1"), arrive(ledger, "r2"), arrive(ledger, "r3")};
  const std::uint64_t live = arrive(ledger, "r4");
  const std::uint64_t marker = arrive(ledger);  // a read marker, say
  EXPECT_EQ(ledger.handled(), 1u);

  EXPECT_EQ(ledger.settle({live, marker}, {}), Receipts{"r4"});
  EXPECT_EQ(ledger.handled(), 1u) << "the held catch-up is not stored yet";

  EXPECT_EQ(ledger.settle({held[1]}, {held[0]}), Receipts{"r2"}) << "a dropped message gets no receipt";
  EXPECT_EQ(ledger.handled(), 3u);
  EXPECT_EQ(ledger.settle({held[2]}, {}), Receipts{"r3"});
  EXPECT_EQ(ledger.handled(), 6u);
  EXPECT_FALSE(ledger.holdsReceipts());
}

// The app's words name marks in the order it handled them (a live message before the
// catch-up, both in one commit): every kept message gets its receipt, in the order they came.
TEST(XmppAckLedgerTest, EveryKeptMessageGetsItsReceiptWhateverTheOrderOfTheWord) {
  auto ledger = counting();
  Marks marks;
  for (int i = 1; i <= 5; ++i) { marks.push_back(arrive(ledger, "r" + std::to_string(i))); }
  EXPECT_EQ(ledger.settle({marks[4], marks[0], marks[2], marks[1]}, {marks[3]}), (Receipts{"r1", "r2", "r3", "r5"}));
  EXPECT_EQ(ledger.handled(), 5u);
  EXPECT_TRUE(ledger.settle({marks[0], marks[4]}, {}).empty()) << "a receipt leaves once";
}

// A write that failed leaves its mark open: nothing from it on is counted, on this stream;
// the next stream starts afresh (the server hands it out again), and what the old one's
// messages held for their senders still leaves once they are kept.
TEST(XmppAckLedgerTest, AnOpenStanzaHoldsTheCountUntilTheStreamEnds) {
  auto ledger = counting();
  const std::uint64_t failed = arrive(ledger, "lost");
  const std::uint64_t after = arrive(ledger, "after");
  EXPECT_EQ(ledger.settle({after}, {}), Receipts{"after"});
  EXPECT_EQ(ledger.handled(), 0u);

  ledger.stopCounting();
  ledger.restart();
  ledger.startCounting();
  EXPECT_EQ(ledger.handled(), 0u);
  const std::uint64_t again = arrive(ledger, "again");
  EXPECT_GT(again, after) << "marks grow across streams";
  EXPECT_EQ(ledger.settle({again}, {}), Receipts{"again"});
  EXPECT_EQ(ledger.handled(), 1u) << "the old stream's open stanza holds nothing here";
  EXPECT_EQ(ledger.settle({failed}, {}), Receipts{"lost"});

  ledger.clear();
  EXPECT_FALSE(ledger.holdsReceipts());
}

// The server asks for the count: the answer waits until what came before the request is
// settled, then one answer says it; what came after does not hold it up.
TEST(XmppAckLedgerTest, AnAnswerTheServerAskedForGoesOnceWhatCameBeforeIsSettled) {
  auto ledger = counting();
  const std::uint64_t first = arrive(ledger);
  const std::uint64_t second = arrive(ledger);
  ledger.asked();
  const std::uint64_t later = arrive(ledger);
  EXPECT_EQ(ledger.dueAnswer(), std::nullopt);
  ledger.settle({second}, {});
  EXPECT_EQ(ledger.dueAnswer(), std::nullopt);
  ledger.settle({first}, {});
  EXPECT_TRUE(ledger.answerOwed());
  EXPECT_EQ(ledger.dueAnswer(), std::optional<std::uint64_t>(2));
  EXPECT_FALSE(ledger.answerOwed());
  EXPECT_EQ(ledger.dueAnswer(), std::nullopt) << "answered once";

  // Closing: the count goes again only when it moved, and only while the server counts.
  EXPECT_EQ(ledger.closingAnswer(), std::nullopt);
  ledger.settle({later}, {});
  EXPECT_EQ(ledger.closingAnswer(), std::optional<std::uint64_t>(3));
  EXPECT_EQ(ledger.closingAnswer(), std::nullopt);
  ledger.countIncoming();
  ledger.stopCounting();
  EXPECT_EQ(ledger.closingAnswer(), std::nullopt);
}

// Before the server's <enabled/> (or when it refused), nothing is counted, but receipts
// still wait for the app.
TEST(XmppAckLedgerTest, WithoutCountingOnlyTheReceiptsWait) {
  XmppAckLedger ledger;
  ledger.restart();
  ledger.countIncoming();
  const std::uint64_t mark = ledger.handOver("r");
  EXPECT_EQ(ledger.handled(), 0u);
  EXPECT_TRUE(ledger.holdsReceipts());
  EXPECT_EQ(ledger.settle({mark}, {}), Receipts{"r"});
}

}  // namespace
