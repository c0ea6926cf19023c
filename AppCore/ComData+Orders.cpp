/*
 * Covers the course of a purchase: filling the cart, generating an order, fetching payment data,
 * reporting payment, then booking, refund or comment. Each step is a separate request and none
 * checks that an earlier one took place, so the caller keeps the order and carries ids from one
 * reply to the next. Requests that cover several orders pack the ids into one JSON text field,
 * while those about one order send the bare id.
 */
#include "AppCore/ComData.hpp"

#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kCarts = "/commons/orders/MyCarts.quenx?behavior=";
constexpr std::string_view kOrders = "/commons/orders/MyOrders.quenx?behavior=";
constexpr std::string_view kBook = "/common/shopping/Book.quenx?behavior=";

}  // namespace

void ComData::addShopCarWithSaleProductid(const base::Value& saleProductId, const base::Value& intention,
                                          SuccessBlock success, FailureBlock fail) {
  // The intention argument is sent as deposit, so it has to hold the value meant for that field.
  send(path(kCarts, "addtoshopcar"), fields({{"saleproductid", saleProductId}, {"deposit", intention}}),
       std::move(success), std::move(fail));
}

void ComData::deleteGoodsWithCartId(const base::Value& cartId, SuccessBlock success, FailureBlock fail) {
  // Expects the id of the cart entry; the sale product id used by addtoshopcar goes under a
  // different key.
  send(path(kCarts, "delgoodshopcar"), fields({{"cartsid", cartId}}), std::move(success), std::move(fail));
}

void ComData::getShopCartListSuccess(SuccessBlock success, FailureBlock fail) {
  send(path(kCarts, "getCartsList"), fields({}), std::move(success), std::move(fail));
}

void ComData::generateOrderWithData(const base::Value& data, int buyType, SuccessBlock success, FailureBlock fail) {
  // Unlike the id lists below, data is not passed through jsonText(), so the caller must hand over
  // the order already in the form orderjson needs.
  send(path(kCarts, "generateorder"), fields({{"orderjson", data}, {"type", number(buyType)}}), std::move(success),
       std::move(fail));
}

// Takes a list even for one order, since the ids go out as JSON text. The key ordersid is also
// used by refund, delOrder and others for a bare id, so the key alone does not tell the shape.
void ComData::getAliPayUrlWithOrderIdArr(const base::Value& orderIds, SuccessBlock success, FailureBlock fail) {
  // Always "android", whatever the device: the value the server expects here.
  send("/commons/pay/alipay/AlipayRequest.quenx?behavior=alipayrequest",
       fields({{"ordersid", jsonText(orderIds)}, {"type", "android"}}), std::move(success), std::move(fail));
}

void ComData::getMyOrderWithStartId(const base::Value& startId, const base::Value& offset, int orderState,
                                    SuccessBlock success, FailureBlock fail) {
  // The state filter travels as type, a key that generateorder uses for the buy type; the two sets
  // of numbers must not be mixed.
  send(path(kOrders, "getOrdersList"), fields({{"type", number(orderState)}, {"startid", startId}, {"offset", offset}}),
       std::move(success), std::move(fail));
}

void ComData::getOrderDetailWithOrders(const base::Value& orderIds, SuccessBlock success, FailureBlock fail) {
  // The list goes under orders here, not under ordersid as in the payment requests, though the
  // JSON form is the same.
  send(path(kOrders, "getorderdetail"), fields({{"orders", jsonText(orderIds)}}), std::move(success), std::move(fail));
}

void ComData::orderRefundReqWithOrderId(const base::Value& orderId, const base::Value& count, const base::Value& money,
                                        const base::Value& type, const base::Value& account, const base::Value& grounds,
                                        SuccessBlock success, FailureBlock fail) {
  // Count and money are neighbours of the same type and pass through unchanged, so a swapped call
  // compiles. The account parameter goes out as accounts.
  send(path(kOrders, "refund"),
       fields({{"ordersid", orderId},
               {"count", count},
               {"money", money},
               {"type", type},
               {"accounts", account},
               {"grounds", grounds}}),
       std::move(success), std::move(fail));
}

void ComData::orderRefundInfoWithOrderId(const base::Value& orderId, SuccessBlock success, FailureBlock fail) {
  send(path(kOrders, "getRefundInfo"), fields({{"ordersid", orderId}}), std::move(success), std::move(fail));
}

void ComData::delMyOrderWithOrderId(const base::Value& orderId, SuccessBlock success, FailureBlock fail) {
  send(path(kOrders, "delOrder"), fields({{"ordersid", orderId}}), std::move(success), std::move(fail));
}

void ComData::groupbuyOrderSucOrderId(const base::Value& orderId, const base::Value& passwd, SuccessBlock success,
                                      FailureBlock fail) {
  // Besides the order id this needs a password, which is forwarded as given.
  send(path(kOrders, "tradestate"), fields({{"ordersid", orderId}, {"password", passwd}}), std::move(success),
       std::move(fail));
}

void ComData::commentWithContent(const base::Value& content, const base::Value& distributorId,
                                 const base::Value& productId, SuccessBlock success, FailureBlock fail) {
  // The seller comes before the product in the parameters; the body is keyed by name, so its
  // different order there has no effect.
  send("/common/shopping/Order.quenx?behavior=commenting",
       sessionFields({{"commentcontent", content}, {"productid", productId}, {"distributorid", distributorId}}),
       std::move(success), std::move(fail));
}

void ComData::generateBookTime(const base::Value& time, const base::Value& orderId, SuccessBlock success,
                               FailureBlock fail) {
  // Time is the first parameter and the order second. The booking made here is the one
  // confirmBookWithOrderId confirms by the same order id.
  send(path(kBook, "generatebook"), sessionFields({{"time", time}, {"ordersid", orderId}}), std::move(success),
       std::move(fail));
}

void ComData::confirmBookWithOrderId(const base::Value& orderId, SuccessBlock success, FailureBlock fail) {
  send(path(kBook, "confirmbook"), sessionFields({{"ordersid", orderId}}), std::move(success), std::move(fail));
}

void ComData::paySuccessCallBackWithTradeNo(const base::Value& tradeNo, const base::Value& outTradeNo,
                                            SuccessBlock success, FailureBlock fail) {
  // In Alipay's terms trade_no is the number Alipay gave the payment and out_trade_no is the
  // merchant's own order number, so they cannot stand in for each other.
  send("/common/alipay/AlipayRequest.quenx?behavior=paysuccess",
       sessionFields({{"trade_no", tradeNo}, {"out_trade_no", outTradeNo}}), std::move(success), std::move(fail));
}

void ComData::getWeixinPayUrlWithOrderIdArr(const base::Value& orderIds, SuccessBlock success, FailureBlock fail) {
  // Packs the ids as the Alipay request does, but sends no type field.
  send("/commons/pay/wx/MyWxpay.quenx?behavior=exrepwn", fields({{"ordersid", jsonText(orderIds)}}), std::move(success),
       std::move(fail));
}
