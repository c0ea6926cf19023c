#include "Platform/sdk/XmppRequests.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Who may answer a request: the address it went to, spelled as the server writes it, and for
// the person's own account only the server speaking for it. Anyone else's answer, even with
// the right id, is no answer.
TEST(XmppRequestsTest, AnAnswerCountsOnlyFromTheAddressItsRequestWentTo) {
  struct Case {
    const char* to;    // empty: the person's own account
    const char* from;  // null: none
    bool counts;
  };
  const Case cases[] = {
      {"", nullptr, true},
      {"", "bob@localhost", true},
      {"", "BOB@LocalHost", false},
      {"", "localhost", true},
      {"", "mallory@localhost", false},
      {"", "mallory@localhost/velotrix", false},
      {"", "conference.localhost", false},
      {"trip@conference.localhost", "trip@conference.localhost", true},
      {"trip@conference.localhost", "Trip@Conference.localhost", false},
      {"Trip@Conference.localhost", "trip@conference.localhost", true},
      {"trip@conference.localhost", nullptr, false},
      {"trip@conference.localhost", "localhost", false},
      {"trip@conference.localhost", "trip@conference.localhost/mallory", false},
      {"trip@conference.localhost", "mallory@localhost", false},
      {"trip@conference.localhost", "bob@localhost", false},
      {"upload.localhost", "upload.localhost", true},
      {"upload.localhost", "mallory@localhost", false},
      {"localhost", nullptr, true},
      {"localhost", "localhost", true},
      {"localhost", "mallory@localhost", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.to) + " answered by " + (c.from ? c.from : "(none)"));
    sdk::XmppRequests requests;
    requests.setAccount("bob@localhost", "localhost");
    int answered = 0;
    const std::string id = requests.open(c.to, [&](xmpp_stanza_t*) { ++answered; });
    auto done = requests.take(id, c.from);
    EXPECT_EQ(static_cast<bool>(done), c.counts);
    if (done) { done(nullptr); }
    EXPECT_EQ(requests.openCount(), c.counts ? 0u : 1u) << "a refused answer leaves the request open";
    EXPECT_FALSE(requests.take(id, c.from) && c.counts) << "answered once";
  }
}

// Ids nobody can guess, each answered once; a request nobody answers ends when it times
// out, and those open when the connection ends are closed in the order they were sent.
TEST(XmppRequestsTest, IdsAreUnguessableAndEveryRequestEndsOnce) {
  sdk::XmppRequests requests;
  requests.setAccount("bob@localhost", "localhost");
  std::set<std::string> ids;
  std::vector<int> closed;
  for (int i = 0; i < 200; ++i) {
    const std::string id = requests.open("localhost", [&closed, i](xmpp_stanza_t*) { closed.push_back(i); });
    EXPECT_GE(id.size(), 33u) << id;
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 200u);
  EXPECT_FALSE(requests.take("q1", nullptr)) << "a counter's id answers nothing";
  const std::string first = *ids.begin();
  auto expired = requests.expire(first);
  ASSERT_TRUE(expired);
  EXPECT_FALSE(requests.expire(first));
  EXPECT_FALSE(requests.take(first, "localhost")) << "a late answer finds it ended";
  auto all = requests.closeAll();
  EXPECT_EQ(all.size(), 199u);
  for (auto& done : all) { done(nullptr); }
  ASSERT_EQ(closed.size(), 199u);
  EXPECT_TRUE(std::is_sorted(closed.begin(), closed.end()));
  EXPECT_EQ(requests.openCount(), 0u);
}

}  // namespace
