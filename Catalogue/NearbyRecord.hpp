#pragma once

#include "Platform/base/Value.hpp"

#include <cstdint>
#include <string>

/// One row of the home tab's nearby lists (the map pins and call-outs, the dealer list):
/// a car mate or a dealer by "usertype". Texts are read as a label shows them (missing or
/// null: ""); values a screen passes on or shows in more than one way stay values.
struct NearbyRecord {
  static constexpr std::int64_t kMate = 1;
  static constexpr std::int64_t kDealer = 2;
  static constexpr std::int64_t kVipDealer = 3;

  static NearbyRecord from(const base::Value& row);
  // The fields a map pin needs, read as from() reads them, without the rest (a map may
  // hold thousands of pins).
  static std::int64_t userTypeOf(const base::Value& row);
  static double latitudeOf(const base::Value& row);
  static double longitudeOf(const base::Value& row);

  bool isMate() const { return userType == kMate; }

  std::int64_t userType = 0;  // "usertype" read as an integer; missing reads 0 (a VIP dealer's pin)
  // A mate's "userid", "nickname", "avator" and "reqbrandname" (the brand of its need).
  base::Value userId;
  std::string nickname;
  std::string avatar;
  std::string reqBrandName;
  // A dealer's "distributorid" and "disshopname", its "level1url" picture and the
  // "level2name" of the first of its "level2" brands ("" when it lists none).
  base::Value distributorId;
  base::Value disShopName;
  std::string level1Url;
  std::string firstBrandName;
  // "disstarrate" (shown as it came; its integer value gives the stars), "hadpay" and
  // "disaddress".
  base::Value starRate;
  base::Value hadPay;
  base::Value disAddress;
  // "latitude" and "longtitude" (spelt as the server spells it) as decimals; junk reads 0.
  double latitude = 0;
  double longitude = 0;
};
