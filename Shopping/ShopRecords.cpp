/*
 * Reads ids from the cart's shared dictionaries and builds the local state kept beside them.
 * ShopGroupStatus::create walks a group's lines and has ShopItemStatus::create make one status for
 * each, with a quantity brought within the limits. lineStatus finds such a status again by the
 * product id that was copied into it.
 */
#include "Shopping/ShopRecords.hpp"

#include "AppCore/ParamPair.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

namespace ShopGroupRecord {

std::string distributorId(const base::Value& group) {
  return ParamPair::text(group[kDistributorId]);
}

}  // namespace ShopGroupRecord

namespace ShopItemRecord {

std::string saleProductId(const base::Value& line) {
  return ParamPair::text(line[kSaleProductId]);
}

}  // namespace ShopItemRecord

namespace ShopGroupStatus {

base::Value create(const base::Value& group) {
  base::Value lines = base::Value::array();
  for (const auto& line : group[ShopGroupRecord::kProductList].items()) { lines.append(ShopItemStatus::create(line)); }
  return base::Value::dictionary({{kIsSel, ShopRecord::kOff}, {kEdit, ShopRecord::kOff}, {kProductList, lines}});
}

base::Value lineStatus(const base::Value& groupStatus, const std::string& saleProductId) {
  for (const auto& status : groupStatus[kProductList].items()) {
    // A status stores the id under the same key as its line, so the line's reader works on both.
    if (ShopItemRecord::saleProductId(status) == saleProductId) { return status; }
  }
  return {};
}

}  // namespace ShopGroupStatus

namespace ShopItemStatus {

base::Value create(const base::Value& line) {
  base::Value status = base::Value::dictionary({{ShopItemRecord::kSaleProductId, line[ShopItemRecord::kSaleProductId]},
                                                {ShopItemRecord::kIsSel, ShopRecord::kOff}});
  // A line without a deposit reads as 0 yuan.
  status.set(ShopItemRecord::kAmount, amountWithinLimits(line[ShopItemRecord::kCounts]));
  status.set(ShopItemRecord::kIntention, line[ShopItemRecord::kIntention]);
  return status;
}

base::Value amountWithinLimits(const base::Value& counts) {
  const std::int64_t n = counts.integerValue();
  const std::int64_t within = std::clamp<std::int64_t>(n, kMinAmount, kMaxAmount);
  // A text counts as whole only if it equals the printed number, so "5.0" or "05" fails and is
  // rewritten. The integer 120 is whole but clamps to 99, so the text "99" is returned.
  const bool whole = counts.isInteger() || (counts.isText() && counts.text() == fmt::format("{}", n));
  if (whole && within == n) { return counts; }
  return base::Value(fmt::format("{}", within));
}

}  // namespace ShopItemStatus

namespace ShopRecord {

bool isOn(const base::Value& flag) {
  return flag.isText() && flag.text() == kOn;
}

base::Value mutableCopy(const base::Value& collection) {
  if (collection.isDictionary()) { return base::Value(collection.entries()); }
  if (collection.isArray()) { return base::Value(collection.items()); }
  // A value that is neither dictionary nor array has no entries to copy and is returned as it is.
  return collection;
}

}  // namespace ShopRecord
