/*
 * Turns the server's loosely typed replies into records, so that the key names and the handling of
 * missing values stay in one place. Each from() is a plain read that keeps no link to later
 * changes of its source. Fields meant for display or for a test go through ParamPair::text, while
 * the others are stored as they came.
 */
#include "Catalogue/ProductRecord.hpp"

#include "AppCore/ParamPair.hpp"

// A partial dictionary will do: a caller that needs just the product id, such as the parameter
// list, can ignore the fields its dictionary does not fill.
ProductRecord ProductRecord::from(const base::Value& product) {
  ProductRecord record;
  record.productId = product["productid"];
  record.saleProductId = product["saleproductid"];
  record.distributorId = product["distributorid"];
  record.disShopName = product["disshopname"];
  record.carUrl = product["carurl"];
  record.productName = product["productname"];
  record.intention = ParamPair::text(product["intention"]);
  record.productType = product["producttype"].integerValue();
  // The test is made on the text but the value itself is stored, so a missing, null or empty
  // "price" falls back to "carprice" and any other keeps its type.
  record.guidePrice = ParamPair::text(product["price"]).empty() ? product["carprice"] : product["price"];
  return record;
}

PromotionRecord PromotionRecord::from(const base::Value& entry) {
  return {ParamPair::text(entry["labelTitle"]), ParamPair::text(entry["labelContent"])};
}

ProductOfferRecord ProductOfferRecord::from(const base::Value& data) {
  ProductOfferRecord offer;
  // An empty dictionary still counts as present; its offer is not buyable, because the sale
  // product and deposit texts are then empty.
  offer.present = !data.isNil();
  const base::Value chatName = data["usernamehx"];
  // The optional keeps two cases apart: no chat name at all, and a name that was sent but reads as
  // "".
  if (offer.present && !chatName.isNil()) { offer.chatName = ParamPair::text(chatName); }
  offer.chief = ParamPair::text(data["chief"]);
  offer.extra = data["extra"].integerValue();
  offer.saleProductId = data["saleproductid"];
  offer.saleProductIdText = ParamPair::text(offer.saleProductId);
  offer.intention = data["intention"];
  // buyable() tests this text and the sale product's, not the values: "extra" 3 with a sale
  // product but no "intention" is therefore not buyable.
  offer.intentionText = ParamPair::text(offer.intention);
  offer.params = data["deparam"]["params"];
  offer.hadSoldPercent = data["hadsoldpercent"];
  offer.hadSold = data["hadsold"];
  offer.teamBuyTitle = ParamPair::text(data["teambuyTitle"]);
  offer.teamBuyUrl = ParamPair::text(data["teambuyUrl"]);
  offer.promoteList = data["promoteList"];
  offer.discountLabel = data["discountLabel"];
  offer.insuranceIndex = data["insuranceIndex"];
  offer.maintainIndex = data["maintainIndex"];
  offer.maintainMax = ParamPair::text(data["max"]);
  offer.maintainMin = ParamPair::text(data["min"]);
  offer.maintainDistance = ParamPair::text(data["distance"]);
  return offer;
}

InsuranceIndexRecord InsuranceIndexRecord::from(const base::Value& index) {
  InsuranceIndexRecord record;
  record.basic = index["basic"];
  record.prices = base::Value::array();
  for (const char* key : {"price0", "price1", "price2"}) {
    // Sets are packed as they are found: with "price1" empty, "price2" lands at position 1. A
    // position in prices need not match the digit of its key.
    if (index[key].size() > 0) { record.prices.append(index[key]); }
  }
  return record;
}

MaintainStopRecord MaintainStopRecord::from(const base::Value& row) {
  return {row["km"], ParamPair::text(row["bytype"])};
}

PricePointRecord PricePointRecord::from(const base::Value& record) {
  return {record["price"], record["date"].text()};
}

base::Value PricePointRecord::listIn(const base::Value& reply) {
  // A reply without "data" needs no check of its own: the look-up then yields no list, and the
  // next line turns that into an empty one.
  const base::Value list = reply["data"]["priceindex"];
  return list.isArray() && list.size() > 0 ? list : base::Value::array();
}

ProductCommentRecord ProductCommentRecord::from(const base::Value& row) {
  ProductCommentRecord comment;
  comment.avatar = ParamPair::text(row["avator"]);
  comment.nickname = ParamPair::text(row["nickname"]);
  comment.content = ParamPair::text(row["content"]);
  comment.createTime = ParamPair::text(row["createtime"]);
  comment.commentId = row["productcommentid"].text();
  // Read once into the record: after a row's "click" changes, the row must be read through from()
  // again to see it.
  comment.expanded = row[kClick].integerValue() == 1;
  return comment;
}

CarTypeRecord CarTypeRecord::from(const base::Value& row) {
  return {ParamPair::text(row["cartypename"]), ParamPair::text(row["cartypeid"])};
}
