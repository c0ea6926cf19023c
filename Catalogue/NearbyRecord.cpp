#include "Catalogue/NearbyRecord.hpp"

#include "AppCore/ParamPair.hpp"

#include <string_view>

NearbyRecord NearbyRecord::from(const base::Value& row) {
  NearbyRecord record;
  record.userType = userTypeOf(row);
  record.userId = row["userid"];
  record.nickname = ParamPair::text(row["nickname"]);
  record.avatar = ParamPair::text(row["avator"]);
  record.reqBrandName = ParamPair::text(row["reqbrandname"]);
  record.distributorId = row["distributorid"];
  record.disShopName = row["disshopname"];
  record.level1Url = ParamPair::text(row["level1url"]);
  record.firstBrandName = ParamPair::text(row["level2"].at(0)["level2name"]);
  record.starRate = row["disstarrate"];
  record.hadPay = row["hadpay"];
  record.disAddress = row["disaddress"];
  record.latitude = latitudeOf(row);
  record.longitude = longitudeOf(row);
  return record;
}

namespace {

// The field read where it is, not copied out: the map reads these for thousands of rows
// and a coordinate's text is too long to copy without allocating.
const base::Value& field(const base::Value& row, std::string_view key) {
  static const base::Value missing;
  const auto& entries = row.entries();
  auto found = entries.find(key);
  return found == entries.end() ? missing : found->second;
}

}  // namespace

std::int64_t NearbyRecord::userTypeOf(const base::Value& row) {
  return field(row, "usertype").integerValue();
}

double NearbyRecord::latitudeOf(const base::Value& row) {
  return field(row, "latitude").doubleValue();
}

double NearbyRecord::longitudeOf(const base::Value& row) {
  return field(row, "longtitude").doubleValue();
}
