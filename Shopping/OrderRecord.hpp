#pragma once

#include "Platform/base/Value.hpp"

#include <cstdint>
#include <optional>

/// The states of an order as the server sends them in "state".
enum class OrderState : int {
  kAwaitingPayment = 0,
  kPaid = 1,
  kRefundRequested = 2,
  kRefunded = 3,
  kCompleted = 4,
};

/// One order with its one product line ("ordersid", "state", "productname", "intention",
/// "mounts", "params", the dealer's "distributorid" and "disshopname", ...), a shared
/// dictionary: the order list, its rows and every screen opened from a row hold the same
/// object, and "state" is written in place.
namespace OrderRecord {

inline constexpr const char* kOrdersId = "ordersid";
inline constexpr const char* kState = "state";

// The integer "state" (text or number); a missing or unreadable state is 0 as the
// server's integer reading gives it.
inline std::int64_t state(const base::Value& record) {
  return record[kState].integerValue();
}
// Orders are told apart by the integer value of "ordersid" ("50001" and 50001 are one order).
inline std::int64_t orderId(const base::Value& record) {
  return record[kOrdersId].integerValue();
}
// The index of the first record in `list` with the order id of `record`; none when the
// order is no longer listed.
inline std::optional<size_t> indexIn(const base::Value& list, const base::Value& record) {
  const std::int64_t id = orderId(record);
  for (size_t i = 0; i < list.size(); ++i) {
    if (orderId(list.at(i)) == id) { return i; }
  }
  return std::nullopt;
}

}  // namespace OrderRecord
