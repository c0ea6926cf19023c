/*
 * Keeps each chat user's pending requests as one archived list in the user defaults. Adding and
 * removing both read the whole list, change the copy in memory and write it back through store, so
 * a change exists only once store has run.
 */
#include "Community/InvitationManager.hpp"

#include "Platform/base/UserDefaults.hpp"

namespace {

// Comparing descriptions lets values of different types match when their texts are equal.
bool sameInvitationText(const base::Value& a, const base::Value& b) {
  return a.description() == b.description();
}

}  // namespace

InvitationManager& InvitationManager::sharedInstance() {
  // Stateless: the lists live in the user defaults, so nothing needs resetting.
  static InvitationManager manager;
  return manager;
}

void InvitationManager::addInvitation(const ApplyEntity& entity, const std::string& loginUser) {
  // A user without a stored value starts from an empty list; appending keeps the oldest entry
  // first.
  auto entities = applyEmtitiesWithloginUser(loginUser).value_or(std::vector<ApplyEntity>{});
  entities.push_back(entity);
  store(entities, loginUser);
}

void InvitationManager::removeInvitation(const ApplyEntity& entity, const std::string& loginUser) {
  auto entities = applyEmtitiesWithloginUser(loginUser).value_or(std::vector<ApplyEntity>{});
  for (auto it = entities.begin(); it != entities.end(); ++it) {
    // Only these three fields decide, so an entry that differs in anything else still matches.
    if (sameInvitationText(it->groupId, entity.groupId) &&
        sameInvitationText(it->receiverUsername, entity.receiverUsername) &&
        sameInvitationText(it->applicantUsername, entity.applicantUsername)) {
      entities.erase(it);
      // The erase invalidates the iterator, so the loop must end here; a second matching entry
      // stays stored.
      break;
    }
  }
  store(entities, loginUser);
}

std::optional<std::vector<ApplyEntity>> InvitationManager::applyEmtitiesWithloginUser(
    const std::string& loginUser) const {
  auto bytes = base::UserDefaults::standard().dataForKey(loginUser);
  if (!bytes) { return std::nullopt; }
  std::vector<ApplyEntity> entities;
  for (const auto& coder : base::unarchiveList(*bytes)) { entities.push_back(ApplyEntity::initWithCoder(coder)); }
  return entities;
}

void InvitationManager::store(const std::vector<ApplyEntity>& entities, const std::string& loginUser) {
  base::UserDefaults::standard().setData(base::archiveList(entities), loginUser);
}
