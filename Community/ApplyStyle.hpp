#pragma once

/// The kind of a pending request, numbered as stored.
enum class ApplyStyle {
  friendRequest = 0,    // the applicant asks to be a friend
  groupInvitation = 1,  // the applicant invites the account into a group
  joinApplication = 2,  // the applicant asks to join one of the account's groups
};
