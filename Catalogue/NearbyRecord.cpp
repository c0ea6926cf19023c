#include "Catalogue/NearbyRecord.hpp"

#include "AppCore/ParamPair.hpp"

NearbyRecord NearbyRecord::from(const base::Value& row) {
  NearbyRecord record;
  record.userType = row["usertype"].integerValue();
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
  record.latitude = row["latitude"].doubleValue();
  record.longitude = row["longtitude"].doubleValue();
  return record;
}
