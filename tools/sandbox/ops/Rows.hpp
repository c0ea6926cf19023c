#pragma once

#include "tools/sandbox/Database.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

/// A product's parameters as the cart, order and order detail rows carry them: a list of
/// {"deparamname", "deparamvalue"} in their stored order; an empty list when none can be read.
nlohmann::ordered_json productParamsRow(Database& db, const std::string& productId);

/// The columns of orderJoinRow, in order.
enum OrderJoinColumn : std::size_t {
  kJoinOrderId,
  kJoinOrderNum,
  kJoinCreateTime,
  kJoinState,
  kJoinProductState,
  kJoinMounts,
  kJoinIntention,
  kJoinSaleProductId,
  kJoinProductId,
  kJoinProductName,
  kJoinProductType,
  kJoinCarUrl,
  kJoinDealerId,
  kJoinShopName,
  kJoinAddress,
  kJoinChief,
  kJoinPhone,
  kJoinDealerHx,
};

/// One of the user's orders joined with its sale product and that product's dealer, as the
/// order list and the order detail read it; nothing for an unknown order, another user's,
/// or a failed read.
std::optional<Database::Row> orderJoinRow(Database& db, const Database::Param& orderId, const std::string& userId);

/// The platform's own contact, who answers for every dealer beside the dealer itself:
/// its chat user name and nickname.
inline constexpr std::string_view kPlatformContactChatName = "vrqservice";
inline constexpr std::string_view kPlatformContactNickname = "路骁会客服小路";

/// Now as the app reads server times: Beijing time (the app's users are in China),
/// "yyyy-MM-dd HH:mm:ss".
std::string serverNowText();

}  // namespace sandbox
