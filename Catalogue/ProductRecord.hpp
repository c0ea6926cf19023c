#pragma once

#include "Platform/base/Value.hpp"

#include <cstdint>
#include <optional>
#include <string>

/// The catalogue's product records, each read once from a reply or a row with the
/// server's keys. Texts are read as a label shows them (missing or null: ""); values a
/// screen sends back to the server or passes on to another screen stay values, so that a
/// missing one stays missing.

/// One product of a dealer's product list, also what the product screens opened from a
/// row are given (the row plus the dealer's "distributorid" and "disshopname").
struct ProductRecord {
  static ProductRecord from(const base::Value& product);

  base::Value productId;      // "productid"
  base::Value saleProductId;  // "saleproductid", the cursor of the list's next page
  base::Value distributorId;  // "distributorid"
  base::Value disShopName;    // "disshopname"
  base::Value carUrl;         // "carurl", the car's picture
  base::Value productName;    // "productname"
  std::string intention;      // "intention", the deposit as the list shows it
  // "producttype", the need the product is for (0 car, 1 insurance, 2 maintenance);
  // missing reads 0.
  std::int64_t productType = 0;
  // The maker's guide price: "price", or "carprice" while "price" reads as "".
  base::Value guidePrice;
};

/// One promotion or discount of a product detail ("promoteList", "discountLabel").
struct PromotionRecord {
  static PromotionRecord from(const base::Value& entry);

  std::string title;    // "labelTitle"
  std::string content;  // "labelContent"
};

/// A product detail page's reply "data": the dealer's offer for the page's need, its
/// group buy and what the insurance and maintenance pages chart. A missing "data" gives
/// a record that is not present.
struct ProductOfferRecord {
  static ProductOfferRecord from(const base::Value& data);

  // Stock without a sale product or a deposit cannot be put in the cart: sold out.
  bool buyable() const { return present && extra != 0 && !saleProductIdText.empty() && !intentionText.empty(); }

  bool present = false;                 // the reply had "data" (null counts as none)
  std::optional<std::string> chatName;  // "usernamehx"; none when missing or null
  std::string chief;                    // "chief"
  std::int64_t extra = 0;               // "extra": 0 is out of stock
  base::Value saleProductId;            // "saleproductid"
  std::string saleProductIdText;
  base::Value intention;  // "intention", the deposit
  std::string intentionText;
  base::Value params;          // "params" of "deparam", the chosen car's parameters
  base::Value hadSoldPercent;  // "hadsoldpercent", shown as it came, charted by its integer value
  base::Value hadSold;         // "hadsold"
  std::string teamBuyTitle;    // "teambuyTitle"
  std::string teamBuyUrl;      // "teambuyUrl"
  base::Value promoteList;     // "promoteList" and "discountLabel": PromotionRecord lists
  base::Value discountLabel;
  // The insurance page's "insuranceIndex" (an InsuranceIndexRecord).
  base::Value insuranceIndex;
  // The maintenance page's "maintainIndex" rows (MaintainStopRecord) and its "max",
  // "min" and "distance" texts.
  base::Value maintainIndex;
  std::string maintainMax;
  std::string maintainMin;
  std::string maintainDistance;
};

/// The insurance page's price index: "basic", the text of each set, and "price0" to
/// "price2", the chart of each set (a set without prices is left out).
struct InsuranceIndexRecord {
  static InsuranceIndexRecord from(const base::Value& index);

  base::Value basic;
  base::Value prices;  // a list
};

/// One stop of the maintenance page's mileage slider.
struct MaintainStopRecord {
  static MaintainStopRecord from(const base::Value& row);

  base::Value km;      // "km"
  std::string byType;  // "bytype", the work done at that mileage
};

/// One day of a product's price index ("data"."priceindex").
struct PricePointRecord {
  static PricePointRecord from(const base::Value& record);
  // The reply's list of days; missing or not a list reads as none.
  static base::Value listIn(const base::Value& reply);

  base::Value price;  // "price" in yuan; missing: the day is not charted
  std::string date;   // "date" when it is a text, else ""
};

/// One comment on a product. "click" is the device's own flag: the row shows its whole
/// text while it reads 1.
struct ProductCommentRecord {
  static constexpr const char* kClick = "click";

  static ProductCommentRecord from(const base::Value& row);

  std::string avatar;      // "avator", spelt as the server spells it
  std::string nickname;    // "nickname"
  std::string content;     // "content"
  std::string createTime;  // "createtime"
  std::string commentId;   // "productcommentid" when it is a text, the next page's cursor
  bool expanded = false;   // "click" reads 1
};

/// One car type of a dealer's filter list.
struct CarTypeRecord {
  static CarTypeRecord from(const base::Value& row);

  std::string name;  // "cartypename"
  std::string id;    // "cartypeid"
};
