/*
 * Turns dealer replies, brand rows and news rows into records, using the server's keys.
 */
#include "Catalogue/DealerRecord.hpp"

#include "AppCore/ParamPair.hpp"

DealerRecord DealerRecord::from(const base::Value& data) {
  DealerRecord dealer;
  const base::Value chatName = data["usernamehx"];
  // The other texts fold null into a plain string; here the null test comes first, so "no chat
  // user" stays distinct from an empty name.
  if (!chatName.isNil()) { dealer.chatName = ParamPair::text(chatName); }
  dealer.chief = ParamPair::text(data["chief"]);
  dealer.brandName = ParamPair::text(data["brandname"]);
  dealer.brandUrl = ParamPair::text(data["brandurl"]);
  dealer.userType = data["usertype"].integerValue();
  dealer.distributorName = ParamPair::text(data["distributorname"]);
  dealer.address = ParamPair::text(data["address"]);
  dealer.phone = ParamPair::text(data["phone"]);
  dealer.shopImageUrl = ParamPair::text(data["shopimageurl"]);
  return dealer;
}

DealerBrandRecord DealerBrandRecord::from(const base::Value& brand) {
  // Both members are strings, so the values must keep the declared order, logo first; a swap would
  // still compile.
  return {brand["iurl"].text(), ParamPair::text(brand["brandname"])};
}

DealerNewsRecord DealerNewsRecord::from(const base::Value& row) {
  return {row["jumpurl"]};
}
