/*
 * Holds one process-wide list of animation records, oldest first, which record fills and the other
 * calls read or empty.
 */
#include "Platform/ui/AnimationLog.hpp"

#include "Platform/base/ResetRegistry.hpp"

namespace ui {

namespace {

constexpr size_t kKept = 256;  // enough for a test; bounded for a long-running app

std::vector<AnimationLog::Record>& log() {
  static auto* records = new std::vector<AnimationLog::Record>;  // process-wide, never destroyed
  base::registerResetForTesting("ui::AnimationLog", &AnimationLog::clear);
  return *records;
}

}  // namespace

void AnimationLog::record(Record record) {
  auto& records = log();
  // With 256 records held, the oldest makes room and the size stays 256.
  if (records.size() >= kKept) { records.erase(records.begin()); }
  records.push_back(std::move(record));
}

const std::vector<AnimationLog::Record>& AnimationLog::records() {
  return log();
}

// The pointer is good only until the next record or clear.
const AnimationLog::Record* AnimationLog::last() {
  return log().empty() ? nullptr : &log().back();
}

void AnimationLog::clear() {
  log().clear();
}

}  // namespace ui
