/*
 * Checks how the catalogue's records turn loosely typed server values into fields the screens can
 * use. Each test builds a Value, passes it to a record's from() or listIn(), and compares what
 * comes out. The case tables keep apart an absent key, a null, an empty text and a number, because
 * the records do not treat them alike. A bare Value() stands for missing data and must still give
 * a usable record. The tests share no state and can run in any order.
 */
#include "Catalogue/AdRecord.hpp"
#include "Catalogue/DealerRecord.hpp"
#include "Catalogue/NearbyRecord.hpp"
#include "Catalogue/PickerRecords.hpp"
#include "Catalogue/ProductRecord.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using base::Value;

// Server data comes as texts, numbers, null or not at all: each record reads every form
// the way the screens read it inline before.

TEST(CatalogueRecordsTest, DealerChatsOnlyWithAChatNameAndShowsEmptyTextsForNull) {
  struct Case {
    Value chatName;
    std::optional<std::string> expected;
  };
  const Case cases[] = {{Value(), std::nullopt}, {Value::null(), std::nullopt}, {"hx1", "hx1"}, {9001, "9001"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chatName.description());
    // The types are crossed on purpose: the text "3" must come out as the integer 3, and the
    // number 21 as the text "21".
    Value data = Value::dictionary({{"chief", Value::null()}, {"usertype", "3"}, {"phone", 21}});
    // Setting the key only for a present value makes the Value() case a dictionary without the
    // key, which is a different input from a key holding null.
    if (!c.chatName.isMissing()) { data.set("usernamehx", c.chatName); }
    const DealerRecord dealer = DealerRecord::from(data);
    EXPECT_EQ(dealer.chatName, c.expected);
    EXPECT_EQ(dealer.chief, "");
    EXPECT_EQ(dealer.userType, 3);
    EXPECT_EQ(dealer.phone, "21");
  }
  const DealerRecord none = DealerRecord::from(Value());
  EXPECT_EQ(none.chatName, std::nullopt);
  EXPECT_EQ(none.userType, 0);
  // Unlike the phone above, a number is not turned into text here: with 5 under both keys the logo
  // stays empty.
  EXPECT_EQ(DealerBrandRecord::from(Value::dictionary({{"iurl", 5}, {"brandname", 5}})).logoUrl, "");
}

TEST(CatalogueRecordsTest, NearbyDealerNamesItsFirstBrandOnly) {
  struct Case {
    Value level2;
    const char* expected;
  };
  // A missing list, an empty list and a plain text in place of the list all give an empty name;
  // with two brands, 宝马 wins because it comes first.
  const Case cases[] = {
      {Value(), ""},
      {Value::array(), ""},
      {"宝马", ""},
      {Value::array({Value::dictionary({{"level2name", "宝马"}}), Value::dictionary({{"level2name", "奔驰"}})}),
       "宝马"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level2.description());
    // A coordinate that is not a number reads as 0 and leaves the other alone: "junk" gives
    // longitude 0 while latitude stays 31.5.
    Value row = Value::dictionary({{"usertype", "2"}, {"latitude", "31.5"}, {"longtitude", "junk"}});
    if (!c.level2.isMissing()) { row.set("level2", c.level2); }
    const NearbyRecord record = NearbyRecord::from(row);
    EXPECT_EQ(record.firstBrandName, c.expected);
    EXPECT_EQ(record.userType, NearbyRecord::kDealer);
    EXPECT_FALSE(record.isMate());
    EXPECT_DOUBLE_EQ(record.latitude, 31.5);
    EXPECT_DOUBLE_EQ(record.longitude, 0);
  }
  EXPECT_TRUE(NearbyRecord::from(Value::dictionary({{"usertype", 1}})).isMate());
}

TEST(CatalogueRecordsTest, GuidePriceFallsBackToTheCarPriceWhilePriceReadsEmpty) {
  struct Case {
    Value price;
    Value expected;
  };
  // Only a missing, null or empty price gives way to carprice. The number 0 counts as a price and
  // stays a number, so guidePrice is 0 and not 30万.
  const Case cases[] = {{Value(), "30万"}, {Value::null(), "30万"}, {"", "30万"}, {"28万", "28万"}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.price.description());
    Value product = Value::dictionary({{"carprice", "30万"}});
    if (!c.price.isMissing()) { product.set("price", c.price); }
    EXPECT_EQ(ProductRecord::from(product).guidePrice, c.expected);
  }
  const ProductRecord product = ProductRecord::from(Value::dictionary({{"producttype", "2"}}));
  EXPECT_EQ(product.productType, 2);
  EXPECT_TRUE(product.distributorId.isMissing());  // a missing id stays missing for the server call
}

TEST(CatalogueRecordsTest, AnOfferIsBuyableOnlyInStockWithASaleProductAndADeposit) {
  struct Case {
    const char* name;
    Value data;
    bool buyable;
  };
  const auto offer = [](Value extra, Value sale, Value intention) {
    Value data = Value::dictionary();
    // The first element names std::pair so that the list has an element type; the other two
    // convert to it. Missing values are skipped, which leaves their keys out of the dictionary.
    for (const auto& [key, value] : {std::pair{"extra", extra}, {"saleproductid", sale}, {"intention", intention}}) {
      if (!value.isMissing()) { data.set(key, value); }
    }
    return data;
  };
  // Each refused case with data spoils one condition and leaves the other two met, so a failure
  // points to that condition. Numbers pass as well as texts: extra 2, sale product 7 and deposit
  // 500 are buyable.
  const Case cases[] = {
      {"in stock", offer("1", "s1", "500"), true},
      {"numbers", offer(2, 7, 500), true},
      {"sold out", offer("0", "s1", "500"), false},
      {"no extra", offer(Value(), "s1", "500"), false},
      {"no sale product", offer("1", Value(), "500"), false},
      {"empty deposit", offer("1", "s1", ""), false},
      {"null deposit", offer("1", "s1", Value::null()), false},
      {"no data", Value(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProductOfferRecord::from(c.data).buyable(), c.buyable);
  }
  EXPECT_FALSE(ProductOfferRecord::from(Value()).present);
  EXPECT_EQ(ProductOfferRecord::from(Value()).chatName, std::nullopt);
}

TEST(CatalogueRecordsTest, InsuranceIndexKeepsOnlyTheSetsWithPrices) {
  // An empty set is dropped and the later ones move up: price2 ends at index 1 of prices, so an
  // index there is not the number in the key.
  const InsuranceIndexRecord index = InsuranceIndexRecord::from(Value::dictionary({{"basic", Value::array({"a", "b"})},
                                                                                   {"price0", Value::array({1, 2})},
                                                                                   {"price1", Value::array()},
                                                                                   {"price2", Value::array({3})}}));
  EXPECT_EQ(index.prices, Value::array({Value::array({1, 2}), Value::array({3})}));
  EXPECT_EQ(InsuranceIndexRecord::from(Value()).prices, Value::array());
}

TEST(CatalogueRecordsTest, ListsAndFlagsReadAsTheScreensReadThem) {
  // A text where the list should be gives an empty array, the same as no data at all, so a caller
  // can loop over the result without checking.
  EXPECT_EQ(PricePointRecord::listIn(Value::dictionary({{"data", Value::dictionary({{"priceindex", "x"}})}})),
            Value::array());
  EXPECT_EQ(PricePointRecord::listIn(Value()), Value::array());

  // The comment id is the next page's cursor only when it came as a text.
  EXPECT_EQ(ProductCommentRecord::from(Value::dictionary({{"productcommentid", 12}})).commentId, "");
  EXPECT_EQ(ProductCommentRecord::from(Value::dictionary({{"productcommentid", "12"}})).commentId, "12");
  EXPECT_TRUE(ProductCommentRecord::from(Value::dictionary({{"click", "1"}})).expanded);
  EXPECT_FALSE(ProductCommentRecord::from(Value::dictionary({{"click", "0"}})).expanded);

  // A brand row without the logo key shows no logo; one with a null logo shows an empty one.
  EXPECT_EQ(BrandRecord::from(Value::dictionary({{"brandname", "宝马"}})).logoUrl, std::nullopt);
  EXPECT_EQ(BrandRecord::from(Value::dictionary({{"brandurl", Value::null()}})).logoUrl, "");
  EXPECT_EQ(BrandRecord::from(Value::dictionary({{"brandname", Value::null()}})).nameText, "");

  // A link that was not sent stays missing instead of turning into an empty text, so the two
  // remain distinguishable.
  const AdRecord ad = AdRecord::from(Value::dictionary({{"adsurls", "u"}}));
  EXPECT_EQ(ad.imageUrl, Value("u"));
  EXPECT_TRUE(ad.link.isMissing());
  // The id keeps the type it came with: the number 21 is compared as a number, not as "21".
  EXPECT_EQ(CityRecord::from(Value::dictionary({{"cityid", 21}})).id, Value(21));
}

}  // namespace
