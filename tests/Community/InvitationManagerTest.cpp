/*
 * Exercises the store that keeps a list of friend and group requests for each chat user in the
 * user defaults. The tests add and remove records through the shared InvitationManager, read the
 * lists back through it, and in places go to the defaults directly to check or spoil the stored
 * bytes. They reuse the same user names, so each one relies on starting with nothing stored.
 */
#include "Community/InvitationManager.hpp"

#include "Platform/base/KeyedArchive.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "tests/Platform/base/TempHome.hpp"

#include <gtest/gtest.h>

namespace {

ApplyEntity friendRequest(const std::string& applicant, const std::string& receiver) {
  ApplyEntity entity;
  entity.applicantUsername = applicant;
  entity.reason = "我是" + applicant;
  entity.receiverUsername = receiver;
  entity.style = 0;
  entity.groupId = "";
  entity.groupSubject = "";
  entity.avatar = "";
  return entity;
}

// Reduces a list to its applicants in stored order. A missing list and an empty one both give no
// names, so a test that cares about the difference has to look at the optional itself.
std::vector<std::string> applicants(const std::optional<std::vector<ApplyEntity>>& entities) {
  std::vector<std::string> names;
  for (const auto& entity : entities.value_or(std::vector<ApplyEntity>{})) {
    names.push_back(entity.applicantUsername.text());
  }
  return names;
}

class InvitationManagerTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
  base::test::TempHome home_;
  // Bound after env_ and home_, because members are built in the order they are declared: the
  // environment and the temporary home exist before the store is first asked for here.
  InvitationManager& store_ = InvitationManager::sharedInstance();
};

TEST_F(InvitationManagerTest, KeepsEachChatUsersListUnderExactlyItsName) {
  EXPECT_FALSE(store_.applyEmtitiesWithloginUser("vrq9001"));
  store_.addInvitation(friendRequest("vrq9004", "vrq9001"), "vrq9001");
  store_.addInvitation(friendRequest("vrq9003", "vrq9001"), "vrq9001");
  store_.addInvitation(friendRequest("vrq9001", "vrq9002"), "vrq9002");

  // The order of adding is kept: vrq9004 came first and stays first. The record added for vrq9002
  // does not show up here.
  EXPECT_EQ(applicants(store_.applyEmtitiesWithloginUser("vrq9001")), (std::vector<std::string>{"vrq9004", "vrq9003"}));
  EXPECT_EQ(applicants(store_.applyEmtitiesWithloginUser("vrq9002")), std::vector<std::string>{"vrq9001"});

  store_.removeInvitation(friendRequest("vrq9003", "vrq9001"), "vrq9001");
  EXPECT_EQ(applicants(store_.applyEmtitiesWithloginUser("vrq9001")), std::vector<std::string>{"vrq9004"});
  // The value under the bare name is a keyed archive of the records.
  auto bytes = base::UserDefaults::standard().dataForKey("vrq9001");
  ASSERT_TRUE(bytes);
  auto coders = base::unarchiveList(*bytes);
  ASSERT_EQ(coders.size(), 1u);
  EXPECT_EQ(coders[0].decodeObjectForKey("applicantUsername"), base::Value("vrq9004"));
  EXPECT_EQ(coders[0].decodeObjectForKey("groupId"), base::Value(""));
  // The archive key is spelled "avator" although the field is called avatar. Changing the key
  // would leave lists that are already stored without their pictures.
  EXPECT_EQ(coders[0].decodeObjectForKey("avator"), base::Value(""));
  // friendRequest never sets applicantNick, and an unset field is left out of the archive, while
  // groupId, set to empty text, is written as such.
  EXPECT_FALSE(coders[0].containsValueForKey("applicantNick"));
}

TEST_F(InvitationManagerTest, RemovesOnlyTheFirstTwinAndWritesBackWhenNoneMatches) {
  ApplyEntity join = friendRequest("vrq9004", "vrq9001");
  join.style = 2;
  join.groupId = "g1";
  store_.addInvitation(join, "vrq9001");
  store_.addInvitation(join, "vrq9001");
  store_.addInvitation(friendRequest("vrq9004", "vrq9001"), "vrq9001");

  store_.removeInvitation(friendRequest("vrq9003", "vrq9001"), "vrq9001");  // never stored
  EXPECT_EQ(store_.applyEmtitiesWithloginUser("vrq9001")->size(), 3u);
  // Of the stored join, join, friend request, the first join goes and the twin stays, so the group
  // ids left are "g1" and "".
  store_.removeInvitation(join, "vrq9001");
  auto left = store_.applyEmtitiesWithloginUser("vrq9001");
  ASSERT_EQ(left->size(), 2u);
  EXPECT_EQ((*left)[0].groupId, base::Value("g1"));
  EXPECT_EQ((*left)[1].groupId, base::Value(""));
}

TEST_F(InvitationManagerTest, RecordsRoundTripAndUnreadableValuesCountAsEmpty) {
  ApplyEntity full = friendRequest("vrq9004", "vrq9001");
  full.nickName = "老客户";
  full.avatar = "http://127.0.0.1/a.png";
  store_.addInvitation(full, "vrq9001");
  EXPECT_EQ(store_.applyEmtitiesWithloginUser("vrq9001")->front(), full);
  const ApplyEntity decoded = store_.applyEmtitiesWithloginUser("vrq9001")->front();
  // A field never set comes back as missing, not as empty text; the comparison with full above
  // depends on that too.
  EXPECT_TRUE(decoded.applicantNick.isMissing());
  EXPECT_TRUE(decoded.receiverNick.isMissing());

  base::UserDefaults::standard().setData("not an archive", "vrq9002");
  // A value that cannot be read gives an empty list, whereas a name with nothing stored gives no
  // list at all. Adding then starts from that empty list, which makes the count below 1.
  EXPECT_TRUE(store_.applyEmtitiesWithloginUser("vrq9002")->empty());
  store_.addInvitation(full, "vrq9002");
  EXPECT_EQ(store_.applyEmtitiesWithloginUser("vrq9002")->size(), 1u);
}

}  // namespace
