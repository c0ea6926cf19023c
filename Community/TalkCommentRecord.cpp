/*
 * Derives a comment's floor label and its poster check without changing it.
 */
#include "Community/TalkCommentRecord.hpp"

#include <fmt/format.h>

namespace TalkCommentRecord {

std::string floorText(long row) {
  return row == 0 ? std::string("沙发") : fmt::format("{}楼", row + 1);
}

bool isByPoster(const base::Value& comment, const base::Value& posterId) {
  const base::Value writer = comment["userid"];
  // Two missing ids must not compare equal as texts.
  if (writer.isNil() || posterId.isNil()) { return false; }
  return writer.description() == posterId.description();
}

}  // namespace TalkCommentRecord
