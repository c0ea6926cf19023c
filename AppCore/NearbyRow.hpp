#pragma once

#include "Platform/base/Value.hpp"

#include <string>

/// What the nearby rows (NearDealerRow, NearMateRow) show in common, for the map call-out,
/// the dealer list and the near-mates lists.
namespace NearbyRow {

// The distance in km from the stored own position to the row's "longtitude" and
// "latitude" (decimal values; missing or junk reads 0), as "%.2fkm".
std::string distanceText(const base::Value& row);
// A value as a label shows it: its "%@" text, nothing for missing or null.
std::string labelText(const base::Value& value);

}  // namespace NearbyRow
