#pragma once

#include "Community/ApplyEntity.hpp"

#include <optional>
#include <string>
#include <vector>

/// The pending requests kept across runs: per chat user name, the user default under
/// exactly that name holds a keyed archive of that user's ApplyEntity list, oldest
/// first. Each call reads, changes and writes the whole list. A missing or undecodable
/// value counts as an empty list. Main thread only.
class InvitationManager {
 public:
  static InvitationManager& sharedInstance();

  void addInvitation(const ApplyEntity& entity, const std::string& loginUser);
  // Removes the first stored entry with the same group id, receiver and applicant (as
  // texts); the list is written back also when none matches.
  void removeInvitation(const ApplyEntity& entity, const std::string& loginUser);
  // Nothing when no value is stored under the name.
  std::optional<std::vector<ApplyEntity>> applyEmtitiesWithloginUser(const std::string& loginUser) const;

 private:
  InvitationManager() = default;
  void store(const std::vector<ApplyEntity>& entities, const std::string& loginUser);
};
