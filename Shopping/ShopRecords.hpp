#pragma once

#include "Platform/base/Value.hpp"

#include <string>

/// The cart's records. Every record is a shared base::Value dictionary: the rows change
/// statuses in place and the cart sees the change.
///
/// ShopGroupRecord: one dealer group of the cart reply, also the unit of the order
/// confirmation's input: "distributorid", "disshopname", "productList" (ShopItemRecord...).
/// ShopItemRecord: one line; the cart reads "saleproductid", "cartsid", "counts",
/// "intention", "productname", "carurl", "producttype", "params"; every other key the
/// server sends stays in the record and travels on with it.
namespace ShopGroupRecord {

inline constexpr const char* kDistributorId = "distributorid";
inline constexpr const char* kDisShopName = "disshopname";
inline constexpr const char* kProductList = "productList";

// The group's "distributorid" as text (ids compare as text); "" for none.
std::string distributorId(const base::Value& group);

}  // namespace ShopGroupRecord

namespace ShopItemRecord {

inline constexpr const char* kSaleProductId = "saleproductid";
inline constexpr const char* kCartsId = "cartsid";
inline constexpr const char* kCounts = "counts";
inline constexpr const char* kIntention = "intention";
inline constexpr const char* kAmount = "amount";
inline constexpr const char* kIsSel = "isSel";

// The line's "saleproductid" as text; "" for none.
std::string saleProductId(const base::Value& line);

}  // namespace ShopItemRecord

/// ShopGroupStatus: the local state of one dealer group, kept by the cart under the
/// group's "distributorid": "isSel" and "edit" ("0" or "1") and "productList", one
/// ShopItemStatus per line in line order.
namespace ShopGroupStatus {

inline constexpr const char* kIsSel = "isSel";
inline constexpr const char* kEdit = "edit";
inline constexpr const char* kProductList = "productList";

// Nothing selected, not in edit mode, the server's quantities.
base::Value create(const base::Value& group);
// The first line status with the line's "saleproductid" (the shared record); missing
// when there is none.
base::Value lineStatus(const base::Value& groupStatus, const std::string& saleProductId);

}  // namespace ShopGroupStatus

/// ShopItemStatus: one line's local state: "saleproductid", "isSel", "amount" (first the
/// reply's "counts" as it came, after a change "%d" text) and "intention".
namespace ShopItemStatus {

// The quantities an order takes: whole numbers from 1 to 99. The cart keeps every
// quantity within them and says so with kAmountRule (the server's own words).
inline constexpr long long kMinAmount = 1;
inline constexpr long long kMaxAmount = 99;
inline constexpr const char* kAmountRule = "数量应为 1 到 99 的整数";

base::Value create(const base::Value& line);
// `counts` as it came when it is a whole number within the limits (a number or a text
// of digits); otherwise the nearest one within them, as a "%d" text (missing, junk and
// 0 give 1).
base::Value amountWithinLimits(const base::Value& counts);

}  // namespace ShopItemStatus

namespace ShopRecord {

// Flags are the texts "0" and "1"; anything but "1" counts as "0".
inline constexpr const char* kOn = "1";
inline constexpr const char* kOff = "0";
bool isOn(const base::Value& flag);
// A new collection with the same entries (the entries themselves still shared), as a
// mutable copy of the original was.
base::Value mutableCopy(const base::Value& collection);

}  // namespace ShopRecord
