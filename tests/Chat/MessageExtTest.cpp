/*
 * Checks the dictionary that accompanies a chat message, from its making to its reading. The
 * sender's part comes from the signed-in session, so signIn() must run before a test builds one; a
 * single chat adds two entries about the peer taken from a profile reply. The readers treat empty
 * texts, other types and a missing dictionary alike, as no value. The last test shows how the
 * conversation list chooses between the sender's and the peer's entries.
 */
#include "Chat/MessageExt.hpp"

#include "AppCore/SessionStore.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "tests/Platform/base/TempHome.hpp"

#include <gtest/gtest.h>

namespace {

class MessageExtTest : public testing::Test {
 protected:
  // The arguments are positional and several are plain texts, so a swap would still compile: id,
  // avatar address, token, user type, user name, nickname.
  void signIn() {
    SessionStore::current().setRecord(9001, "http://img.example.cn/a/9001.jpg", "tok-9001", 1, "13800000001", "老司机");
  }
  base::test::TaskEnvironment env_;
  base::test::TempHome home_;
};

// The session token is the product server's key to the account: it never travels.
TEST_F(MessageExtTest, GroupChatsCarryTheSenderKeysButNeverTheSessionToken) {
  signIn();
  const base::Value ext = MessageExt::forGroupChat();
  // The whole dictionary is compared, not single keys, so any additional entry, the token
  // included, makes this fail.
  EXPECT_EQ(ext, base::Value::dictionary({{"userid", 9001},
                                          {"avator", "http://img.example.cn/a/9001.jpg"},
                                          {"usertype", 1},
                                          {"username", "13800000001"},
                                          {"nickname", "老司机"}}));
}

TEST_F(MessageExtTest, SingleChatsAddThePeersAvatarAndNicknameFromItsProfile) {
  signIn();
  const base::Value reply =
      base::Value::dictionary({{"status", 1},
                               {"data", base::Value::dictionary({{"avator", "http://img.example.cn/a/9004.jpg"},
                                                                 {"nickname", "老客户"},
                                                                 {"mobile", "13800000004"}})}});
  const base::Value ext = MessageExt::forSingleChat(reply);
  // Five sender entries plus two for the peer. The profile's own status and mobile number are not
  // among them.
  EXPECT_EQ(ext.size(), 7u);
  EXPECT_FALSE(ext.contains("tokenid"));
  // Leaving the token out must happen on a copy; removing it from the session's record would sign
  // later requests with nothing.
  EXPECT_EQ(SessionStore::current().token(), base::Value("tok-9001")) << "the session keeps its token";
  EXPECT_EQ(ext["toperson_avator"], base::Value("http://img.example.cn/a/9004.jpg"));
  EXPECT_EQ(ext["toperson_nickname"], base::Value("老客户"));
  EXPECT_EQ(ext["nickname"], base::Value("老司机"));
  EXPECT_FALSE(ext.contains("mobile"));

  // A profile without them still gives all seven keys, as texts.
  const base::Value bare = MessageExt::forSingleChat(
      base::Value::dictionary({{"data", base::Value::dictionary({{"nickname", base::Value::null()}})}}));
  // The reply has a null nickname and no avatar at all. Both become empty texts, so a reader of
  // these two keys never meets a null or a gap.
  EXPECT_EQ(bare.size(), 7u);
  EXPECT_EQ(bare["toperson_avator"], base::Value(""));
  EXPECT_EQ(bare["toperson_nickname"], base::Value(""));

  // Before the profile arrives: an empty dictionary, not none.
  EXPECT_TRUE(MessageExt::empty().isDictionary());
  EXPECT_EQ(MessageExt::empty().size(), 0u);
}

TEST_F(MessageExtTest, ReadersTakeOnlyNonEmptyTextsAndKeepOtherEntriesWhenMarkingPlayed) {
  const base::Value ext = base::Value::dictionary({{"avator", ""}, {"nickname", "老客户"}});
  EXPECT_EQ(MessageExt::avatar(ext), std::nullopt);
  EXPECT_EQ(MessageExt::nickName(ext), "老客户");
  // A number is not turned into text: 7 counts as no nickname.
  EXPECT_EQ(MessageExt::nickName(base::Value::dictionary({{"nickname", 7}})), std::nullopt);
  EXPECT_EQ(MessageExt::avatar(base::Value()), std::nullopt);

  // Copying a Value may share its contents, so setPlayed() has to separate the copy before
  // writing. The check on ext further down would fail otherwise.
  base::Value stored = ext;
  EXPECT_FALSE(MessageExt::isPlayed(stored));
  MessageExt::setPlayed(stored, true);
  EXPECT_TRUE(MessageExt::isPlayed(stored));
  EXPECT_EQ(stored["nickname"], base::Value("老客户"));
  EXPECT_FALSE(ext.contains("isPlayed"));  // the dictionary it shared is left alone
  // Marking a missing value creates the dictionary, so callers need not prepare one first.
  base::Value none;
  MessageExt::setPlayed(none, false);
  EXPECT_EQ(none, base::Value::dictionary({{"isPlayed", false}}));
}

TEST_F(MessageExtTest, TheConversationListNamesOwnMessagesByThePeerAndOthersByTheSender) {
  const base::Value ext = base::Value::dictionary({{"username", "13800000001"},
                                                   {"nickname", "老司机"},
                                                   {"avator", "http://img.example.cn/a/9001.jpg"},
                                                   {"toperson_nickname", "老客户"},
                                                   {"toperson_avator", "http://img.example.cn/a/9004.jpg"}});
  using Identity = MessageExt::Identity;
  // The user name inside the extension equals the given account, so the message is our own and the
  // conversation is named after the peer. With another account the sender's entries are used
  // instead.
  EXPECT_EQ(MessageExt::conversationIdentity(ext, base::Value("13800000001")),
            (Identity{"老客户", "http://img.example.cn/a/9004.jpg"}));
  EXPECT_EQ(MessageExt::conversationIdentity(ext, base::Value("13800000004")),
            (Identity{"老司机", "http://img.example.cn/a/9001.jpg"}));
  // Signed out: nobody's messages are ours.
  EXPECT_EQ(MessageExt::conversationIdentity(ext, base::Value()),
            (Identity{"老司机", "http://img.example.cn/a/9001.jpg"}));
  // A message from the peer's client before its profile loaded: nothing to name it by.
  EXPECT_EQ(MessageExt::conversationIdentity(base::Value::dictionary(), base::Value("13800000001")), (Identity{}));
  // No dictionary at all gives no identity, while an empty dictionary gives an identity with empty
  // fields. Callers have to tell the two apart.
  EXPECT_EQ(MessageExt::conversationIdentity(base::Value(), base::Value("13800000001")), std::nullopt);
}

}  // namespace
