/*
 * Calls ComData operations against the fixture's test server and compares the recorded requests
 * with what should have arrived. Most operations are rows of the table that operations() builds: a
 * lambda makes the call, and the row lists the path and the fields expected from it. One test
 * plays all rows through the shared client, one after the other, and pairs each request with its
 * row by counting, so a call has to finish before the next one starts. The other tests cover a
 * client without a session, the multipart image upload, which does not fit the table, and the
 * handoff state that the whole process shares.
 */
#include "AppCore/ComData.hpp"

#include "tests/AppCore/HttpManagerFixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace appcore::test {
namespace {

using base::Value;
using Fields = std::map<std::string, std::string>;

// Field values are compared as exact text, so the two-space indent and the line breaks are part of
// the expectation. A one-element list takes the same form, as the getAliPayUrl row shows, while an
// empty list is expected as plain "[]".
constexpr const char* kTwoIds = "[\n  \"o1\",\n  \"o2\"\n]";  // the pretty JSON text lists travel as

/// One operation: how to call it, and what must reach the server: its api (nullptr:
/// nothing at all) and its own fields, name by name.
struct OperationCase {
  // Used for the failure trace. Overloads and variants of one operation carry a suffix in
  // parentheses, so that a failing row can be told from its sibling.
  const char* name;
  // The callbacks are parameters, not captures, so the table can be built before any Outcome
  // exists and each run can pass in the ones it will wait on.
  std::function<void(ComData& data, SuccessBlock success, FailureBlock fail)> call;
  // Written without the "/velotrix-web" prefix, which the test adds before it compares. The
  // behavior query belongs to the text, because path and query are compared as one string, and
  // many operations share a path and differ in the query alone.
  const char* api;
  // Values are text even where the call takes a number: city id 440300 is expected as "440300".
  // The fields that accompany every operation are not listed here; the test adds them. A name that
  // occurs in both places takes its value from here.
  Fields own;
};

// The session's own fields of "/common/" operations; on the wire they equal the common ones.
Fields withSession(Fields own) {
  // These values must agree with the session that storeSession() sets up by default and with the
  // common fields in the test. Own fields are laid over the common ones, so a different value here
  // would win and make the rows that use this helper fail. As the values are equal, wrapping a row
  // does not change the merged expectation; it records that the operation names the session
  // itself.
  own["userid"] = "10086";
  own["tokenid"] = "tk-1";
  return own;
}

// Rows run in the order given here. Many of them pass arguments that differ from each other, which
// makes a mix-up of two parameters visible as a wrong field. In "getNearMateList (brand)" the
// arguments "s1", "o2", "b3" and "c4" must arrive as startid, offset, brandtype and chooseid; with
// the middle two swapped, offset would read "b3". A new row should keep to this, since most
// parameters are plain strings and the compiler accepts them in any order.
std::vector<OperationCase> operations() {
  using S = SuccessBlock;
  using F = FailureBlock;
  // The lambdas that need this list capture it by value, because they are called after this
  // function has returned and its locals are gone.
  const Value ids = Value::array({"o1", "o2"});
  // Registering and publishing a topic each have two rows, as an empty argument affects their
  // requests in different ways. An empty invitation code leaves the field invitacode out, whereas
  // an empty photo list still sends topicimgarr, with the text "[]". The password "pw 1&2" in the
  // groupbuyOrderSuc row contains a space and an ampersand, which must come through the encoding
  // of the request body unchanged and must not split the field in two.
  return {
      // City, home, position and nearby lists.
      {"getCityList",
       [](ComData& d, S s, F f) { d.getCityListWithSuccess(s, f); },
       "/commons/home/Home.quenx?behavior=getCityList",
       {}},
      {"customerRegister",
       [](ComData& d, S s, F f) { d.customerRegisterWithCityId(440300, s, f); },
       "/commons/home/Home.quenx?behavior=uploadCity",
       {{"cityid", "440300"}}},
      {"getMyRegisterCity",
       [](ComData& d, S s, F f) { d.getMyRegisterCityWithSuccess(s, f); },
       "/commons/home/Home.quenx?behavior=downCity",
       {}},
      {"gethomeAdInfo",
       [](ComData& d, S s, F f) { d.gethomeAdInfo(s, f); },
       "/commons/home/Home.quenx?behavior=getAdsColumn",
       {}},
      {"getAdImg",
       [](ComData& d, S s, F f) { d.getAdImgWithType(1, s, f); },
       "/commons/home/Home.quenx?behavior=getAdsPhoto",
       {{"type", "1"}}},
      {"uploadLocation",
       [](ComData& d, S s, F f) { d.uploadLocationWithLat("22.5", "113.9", s, f); },
       "/commons/home/Home.quenx?behavior=updateLocation",
       {{"latitude", "22.5"}, {"longtitude", "113.9"}}},
      {"getUserAndDis",
       [](ComData& d, S s, F f) { d.getUserAndDisWithLongtitude("113.9", "22.5", 3, "0", 1, s, f); },
       "/commons/home/Home.quenx?behavior=getUserAndDis",
       {{"longtitude", "113.9"}, {"latitude", "22.5"}, {"reqtype", "3"}, {"brandid", "0"}, {"usertype", "1"}}},
      {"getNearMateDetailInfo",
       [](ComData& d, S s, F f) { d.getNearMateDetailInfoWithMateId("m7", s, f); },
       "/commons/home/Home.quenx?behavior=getCarMateInfo",
       {{"memberid", "m7"}}},
      {"getBrandlist",
       [](ComData& d, S s, F f) { d.getBrandlistWithKeyword("奥迪", s, f); },
       "/commons/home/Home.quenx?behavior=getBrandList",
       {}},
      {"getNearDealerList", [](ComData& d, S s, F f) { d.getNearDealerListWithChooseId("c1", "b2", "s3", "o4", s, f); },
       "/common/userlist/UserListService.quenx?behavior=nearmerchantlist",
       withSession({{"chooseid", "c1"}, {"brandtype", "b2"}, {"startid", "s3"}, {"offset", "o4"}})},
      {"getNearMateList (brand)",
       [](ComData& d, S s, F f) { d.getNearMateListWithStartId("s1", "o2", "b3", "c4", s, f); },
       "/common/userlist/UserListService.quenx?behavior=nearfrilist",
       withSession({{"startid", "s1"}, {"offset", "o2"}, {"brandtype", "b3"}, {"chooseid", "c4"}})},
      {"getNearMateList (requirement)",
       [](ComData& d, S s, F f) { d.getNearMateListWithStartId("s1", "o2", "r3", s, f); },
       "/common/userlist/UserListService.quenx?behavior=getuserreqlist",
       withSession({{"startid", "s1"}, {"offset", "o2"}, {"requirementtype", "r3"}})},
      {"uploadMylocation",
       [](ComData& d, S s, F f) { d.uploadMylocationWithLongtitude("113.9", "22.5", "南山", s, f); },
       "/common/location/LocationInfoService.quenx?behavior=uplocainfo",
       withSession({{"longtitude", "113.9"}, {"latitude", "22.5"}, {"address", "南山"}})},
      {"getNoLogin_NearMateList",
       [](ComData& d, S s, F f) { d.getNoLogin_NearMateListWithLong("113.9", "22.5", "s1", "o2", "r3", s, f); },
       "/common/other/Home.quenx?behavior=getuserreqlist",
       {{"longtitude", "113.9"}, {"latitude", "22.5"}, {"startid", "s1"}, {"offset", "o2"}, {"requirementtype", "r3"}}},
      {"getNoLoginCarlistForCustomert",
       [](ComData& d, S s, F f) { d.getNoLoginCarlistForCustomertWithLong("113.9", "22.5", "r1", "s2", "o3", s, f); },
       "/common/other/Home.quenx?behavior=nearbrandlist",
       {{"longtitude", "113.9"}, {"latitude", "22.5"}, {"requirementtype", "r1"}, {"startid", "s2"}, {"offset", "o3"}}},
      {"getNoLoginNearDealerList",
       [](ComData& d, S s, F f) { d.getNoLoginNearDealerListWithLong("113.9", "22.5", "c1", "b2", "s3", "o4", s, f); },
       "/common/other/Home.quenx?behavior=getmerchantlist",
       {{"longtitude", "113.9"},
        {"latitude", "22.5"},
        {"chooseid", "c1"},
        {"brandtype", "b2"},
        {"startid", "s3"},
        {"offset", "o4"}}},
      {"getNoLoginNearMateList",
       [](ComData& d, S s, F f) { d.getNoLoginNearMateListWithLong("113.9", "22.5", "s1", "o2", "b3", "c4", s, f); },
       "/common/other/Home.quenx?behavior=nearfrilist",
       {{"longtitude", "113.9"},
        {"latitude", "22.5"},
        {"startid", "s1"},
        {"offset", "o2"},
        {"brandtype", "b3"},
        {"chooseid", "c4"}}},
      {"getNearBy",
       [](ComData& d, S s, F f) { d.getNearByWithRequestListType(1, "113.9", "22.5", "b7", 2, s, f); },
       "/commons/near/xx",
       {{"longtitude", "113.9"}, {"latitude", "22.5"}, {"brandid", "b7"}, {"usertype", "1"}, {"reqtype", "2"}}},

      // Dealers, products and merchant information.
      {"getSellerDetail",
       [](ComData& d, S s, F f) { d.getSellerDetailWithSellerId("d1", "0", "2", s, f); },
       "/commons/product/Merchant.quenx?behavior=merchantInfo",
       {{"id", "d1"}, {"type", "0"}, {"producttype", "2"}}},
      {"getSellerInfoActivity",
       [](ComData& d, S s, F f) { d.getSellerInfoActivityWithDisId("d1", "20", "10", s, f); },
       "/commons/product/Merchant.quenx?behavior=merchantInfoActivity",
       {{"distributorid", "d1"}, {"startid", "20"}, {"offset", "10"}}},
      {"getProductList",
       [](ComData& d, S s, F f) { d.getProductListWithDistributorid("d1", "t2", "s3", "10", 2, s, f); },
       "/commons/product/ProductList.quenx?behavior=getProductList",
       {{"distributorid", "d1"}, {"cartypeid", "t2"}, {"startid", "s3"}, {"offset", "10"}, {"type", "2"}}},
      {"getSecondCarTypeList",
       [](ComData& d, S s, F f) { d.getSecondCarTypeListWithDisId("d1", "1", s, f); },
       "/commons/product/ProductList.quenx?behavior=getCarType",
       {{"distributorid", "d1"}, {"type", "1"}}},
      {"getProductDetail",
       [](ComData& d, S s, F f) { d.getProductDetailWithSellerId("d1", "p2", "1", s, f); },
       "/commons/product/ProductDetail.quenx?behavior=getProductDetail",
       {{"distributorid", "d1"}, {"productid", "p2"}, {"type", "1"}}},
      {"getProductPrice",
       [](ComData& d, S s, F f) { d.getProductPriceWithProductId("p1", "d2", "2015", "06", s, f); },
       "/commons/product/ProductDetail.quenx?behavior=getCarPriceIndex",
       {{"productid", "p1"}, {"distributorid", "d2"}, {"year", "2015"}, {"month", "06"}}},
      {"getProductParams",
       [](ComData& d, S s, F f) { d.getProductParamsWithProduct("p1", s, f); },
       "/commons/product/ProductDetail.quenx?behavior=getCarParam",
       {{"productid", "p1"}}},
      {"getProductParams (paged)", [](ComData& d, S s, F f) { d.getProductParamsWithProduct("p1", "s2", "o3", s, f); },
       "/commons/product/ProductDetail.quenx?behavior=getCarParam",
       withSession({{"productid", "p1"}, {"startid", "s2"}, {"offset", "o3"}})},
      {"postProductDetailError",
       [](ComData& d, S s, F f) { d.postProductDetailErrorWithSellerId("d1", "价格有误", s, f); },
       "/commons/product/ProductDetail.quenx?behavior=pushAppErrorMsg",
       {{"distributorid", "d1"}, {"errorContent", "价格有误"}}},
      {"getVelotrixInfo",
       [](ComData& d, S s, F f) { d.getVelotrixInfoFromDistrId("d1", s, f); },
       "/commons/product/ProductDetail.quenx?behavior=getVelotrix",
       {{"distributorid", "d1"}}},
      {"verifymerreg (fill in)",
       [](ComData& d, S s, F f) {
         // The two lists in this call are JSON text already, so they must arrive exactly as
         // passed, in the compact form ["0"]. Operations that take a Value array, such as
         // getOrderDetail, have the client write the text, and there the indented form is
         // expected.
         d.verifymerregWithDistributorname("店", "张三", "138", "440300", "深南大道", "简介", "[\"0\"]", "[\"i1\"]",
                                           "i9", s, f);
       },
       "/commons/product/Merchant.quenx?behavior=fillInformation",
       {{"distributorname", "店"},
        {"names", "张三"},
        {"phone", "138"},
        {"cityid", "440300"},
        {"address", "深南大道"},
        {"descripts", "简介"},
        {"operaterange", "[\"0\"]"},
        {"shopimageurl", "[\"i1\"]"},
        {"licenseiurl", "i9"}}},
      {"verifymerreg (audit)",
       [](ComData& d, S s, F f) { d.verifymerregWithSuccess(s, f); },
       "/commons/product/Merchant.quenx?behavior=informationAudit",
       {}},
      {"getProductComment (empty)",
       [](ComData& d, S s, F f) { d.getProductCommentWihtProductId("p1", "d2", "0", "10", s, f); },
       nullptr,
       {}},

      // Cart, orders and payment.
      {"addShopCar",
       [](ComData& d, S s, F f) { d.addShopCarWithSaleProductid("sp1", "500", s, f); },
       "/commons/orders/MyCarts.quenx?behavior=addtoshopcar",
       {{"saleproductid", "sp1"}, {"deposit", "500"}}},
      {"deleteGoods",
       [](ComData& d, S s, F f) { d.deleteGoodsWithCartId("c1", s, f); },
       "/commons/orders/MyCarts.quenx?behavior=delgoodshopcar",
       {{"cartsid", "c1"}}},
      {"getShopCartList",
       [](ComData& d, S s, F f) { d.getShopCartListSuccess(s, f); },
       "/commons/orders/MyCarts.quenx?behavior=getCartsList",
       {}},
      {"generateOrder",
       [](ComData& d, S s, F f) { d.generateOrderWithData("[{\"distributorid\":1}]", 1, s, f); },
       "/commons/orders/MyCarts.quenx?behavior=generateorder",
       {{"orderjson", "[{\"distributorid\":1}]"}, {"type", "1"}}},
      {"getAliPayUrl",
       [](ComData& d, S s, F f) { d.getAliPayUrlWithOrderIdArr(Value::array({"o1"}), s, f); },
       "/commons/pay/alipay/AlipayRequest.quenx?behavior=alipayrequest",
       {{"ordersid", "[\n  \"o1\"\n]"}, {"type", "android"}}},
      {"getMyOrder",
       [](ComData& d, S s, F f) { d.getMyOrderWithStartId("s1", "10", 4, s, f); },
       "/commons/orders/MyOrders.quenx?behavior=getOrdersList",
       {{"type", "4"}, {"startid", "s1"}, {"offset", "10"}}},
      {"getOrderDetail",
       [ids](ComData& d, S s, F f) { d.getOrderDetailWithOrders(ids, s, f); },
       "/commons/orders/MyOrders.quenx?behavior=getorderdetail",
       {{"orders", kTwoIds}}},
      {"orderRefundReq",
       [](ComData& d, S s, F f) { d.orderRefundReqWithOrderId("o1", "2", "99.5", "1", "alice@pay", "不想要了", s, f); },
       "/commons/orders/MyOrders.quenx?behavior=refund",
       {{"ordersid", "o1"},
        {"count", "2"},
        {"money", "99.5"},
        {"type", "1"},
        {"accounts", "alice@pay"},
        {"grounds", "不想要了"}}},
      {"orderRefundInfo",
       [](ComData& d, S s, F f) { d.orderRefundInfoWithOrderId("o1", s, f); },
       "/commons/orders/MyOrders.quenx?behavior=getRefundInfo",
       {{"ordersid", "o1"}}},
      {"delMyOrder",
       [](ComData& d, S s, F f) { d.delMyOrderWithOrderId("o1", s, f); },
       "/commons/orders/MyOrders.quenx?behavior=delOrder",
       {{"ordersid", "o1"}}},
      {"groupbuyOrderSuc",
       [](ComData& d, S s, F f) { d.groupbuyOrderSucOrderId("o1", "pw 1&2", s, f); },
       "/commons/orders/MyOrders.quenx?behavior=tradestate",
       {{"ordersid", "o1"}, {"password", "pw 1&2"}}},
      {"commentWithContent", [](ComData& d, S s, F f) { d.commentWithContent("很好", "d2", "p3", s, f); },
       "/common/shopping/Order.quenx?behavior=commenting",
       withSession({{"commentcontent", "很好"}, {"distributorid", "d2"}, {"productid", "p3"}})},
      {"generateBookTime", [](ComData& d, S s, F f) { d.generateBookTime("2015-06-01", "o1", s, f); },
       "/common/shopping/Book.quenx?behavior=generatebook", withSession({{"time", "2015-06-01"}, {"ordersid", "o1"}})},
      {"confirmBook", [](ComData& d, S s, F f) { d.confirmBookWithOrderId("o1", s, f); },
       "/common/shopping/Book.quenx?behavior=confirmbook", withSession({{"ordersid", "o1"}})},
      {"paySuccessCallBack", [](ComData& d, S s, F f) { d.paySuccessCallBackWithTradeNo("t1", "out2", s, f); },
       "/common/alipay/AlipayRequest.quenx?behavior=paysuccess",
       withSession({{"trade_no", "t1"}, {"out_trade_no", "out2"}})},
      {"getWeixinPayUrl",
       [ids](ComData& d, S s, F f) { d.getWeixinPayUrlWithOrderIdArr(ids, s, f); },
       "/commons/pay/wx/MyWxpay.quenx?behavior=exrepwn",
       {{"ordersid", kTwoIds}}},

      // Account, friends and car-mate talks.
      {"getLoginCodeOrResetPassWord",
       [](ComData& d, S s, F f) { d.getLoginCodeOrResetPassWordWhitUserName("13800000000", "2", s, f); },
       "/commons/login/ClientRegister.quenx?behavior=getregistercode",
       {{"username", "13800000000"}, {"valicodetype", "2"}}},
      {"register (invitation)",
       [](ComData& d, S s, F f) { d.registerWithcode("1234", "13800000000", "阿骁", "pw", "INV9", s, f); },
       "/commons/login/ClientRegister.quenx?behavior=clientreg",
       {{"verifycode", "1234"},
        {"username", "13800000000"},
        {"nickname", "阿骁"},
        {"password", "pw"},
        {"invitacode", "INV9"}}},
      {"register (no invitation)",
       [](ComData& d, S s, F f) { d.registerWithcode("1234", "13800000000", "阿骁", "pw", "", s, f); },
       "/commons/login/ClientRegister.quenx?behavior=clientreg",
       {{"verifycode", "1234"}, {"username", "13800000000"}, {"nickname", "阿骁"}, {"password", "pw"}}},
      {"login",
       [](ComData& d, S s, F f) { d.loginWithUserName("a@b.cn", "E1DB6F0379E148A24BE84916D1457BD0", s, f); },
       "/commons/login/ClientLogin.quenx?behavior=login",
       {{"username", "a@b.cn"}, {"password", "E1DB6F0379E148A24BE84916D1457BD0"}}},
      {"pwdRest",
       [](ComData& d, S s, F f) { d.pwdRestWithUserName("13800000000", "5678", "new", s, f); },
       "/commons/login/ClientAlter.quenx?behavior=forgotpwd",
       {{"username", "13800000000"}, {"verifycode", "5678"}, {"password", "new"}}},
      {"modifyPwd",
       [](ComData& d, S s, F f) { d.modifyPwdWithOldPassWord("old", "new", s, f); },
       "/commons/login/ClientAlter.quenx?behavior=alterpwd",
       {{"oldpassword", "old"}, {"newpassword", "new"}}},
      {"logout",
       [](ComData& d, S s, F f) { d.logoutWithComplete(s, f); },
       "/commons/login/ClientLogin.quenx?behavior=logout",
       {}},
      {"thirdPartLogin",
       [](ComData& d, S s, F f) { d.thirdPartLoginWithOpenId("open1", s, f); },
       "/common/unvalidate/UnvalidateService.quenx?behavior=thirdLogin",
       {{"openid", "open1"}}},
      {"thirdPartRegister",
       [](ComData& d, S s, F f) { d.thirdPartRegisterWithOpenId("open1", "阿骁", "r3", "b4", s, f); },
       "/common/unvalidate/UnvalidateService.quenx?behavior=thirdReg",
       {{"openid", "open1"}, {"nickname", "阿骁"}, {"requirementtype", "r3"}, {"reqbrandid", "b4"}}},
      {"getPhoneCodeWithBind", [](ComData& d, S s, F f) { d.getPhoneCodeWithBind("13800000000", s, f); },
       "/common/thirdlogin/Third.quenx?behavior=getBindCode", withSession({{"username", "13800000000"}})},
      {"bindWithWithUserName",
       [](ComData& d, S s, F f) { d.bindWithWithUserName("13800000000", "MD5PW", "0420", s, f); },
       "/common/thirdlogin/Third.quenx?behavior=bindWithPhone",
       withSession({{"username", "13800000000"}, {"password", "MD5PW"}, {"valicode", "0420"}})},
      {"modifyNickName", [](ComData& d, S s, F f) { d.modifyNickName("新名字", s, f); },
       "/common/other/Other.quenx?behavior=modifynickname", withSession({{"nickname", "新名字"}})},
      {"uploadModifyavator",
       [](ComData& d, S s, F f) { d.uploadModifyavator("http://img/1.jpg", "1", s, f); },
       "/commons/other/Setting.quenx?behavior=modifyBgAndAvator",
       {{"imgurl", "http://img/1.jpg"}, {"type", "1"}}},
      {"getInfoWithUserName",
       [](ComData& d, S s, F f) { d.getInfoWithUserName("hx_42", s, f); },
       "/commons/other/Setting.quenx?behavior=getPersionInfo",
       {{"usernamehx", "hx_42"}}},
      {"upfeedback",
       [](ComData& d, S s, F f) { d.upfeedbackWithContent("好用", s, f); },
       "/commons/other/Setting.quenx?behavior=feedback",
       {{"feedbackcontent", "好用"}}},
      {"addFriend",
       [](ComData& d, S s, F f) { d.addFriendWithFriendName("hx_42", s, f); },
       "/commons/message/FriendList.quenx?behavior=addfriend",
       {{"friendusernamehx", "hx_42"}}},
      {"deleteFriend",
       [](ComData& d, S s, F f) { d.deleteFriendWithFriendId("f1", s, f); },
       "/commons/message/FriendList.quenx?behavior=delfriend",
       {{"friendid", "f1"}}},
      {"getFriendList",
       [](ComData& d, S s, F f) { d.getFriendListWithKeyWord("张", "0", "10", s, f); },
       "/commons/message/FriendList.quenx?behavior=getFriendList",
       {{"keyword", "张"}, {"startid", "0"}, {"offset", "10"}}},
      {"getActivityInfo",
       [](ComData& d, S s, F f) { d.getActivityInfoWithstartId("s1", "10", 2, "b3", "k4", s, f); },
       "/commons/message/ActivityInfo.quenx?behavior=getInfoList",
       {{"startid", "s1"}, {"offset", "10"}, {"protype", "2"}, {"brandid", "b3"}, {"keyword", "k4"}}},
      {"getTopicInfo",
       [](ComData& d, S s, F f) { d.getTopicInfoWithstartId("s1", "10", 0, "b3", "k4", s, f); },
       "/commons/message/TopicInfo.quenx?behavior=getInfoList",
       {{"startid", "s1"}, {"offset", "10"}, {"protype", "0"}, {"brandid", "b3"}, {"keyword", "k4"}}},
      {"getTopicInfoDetail",
       [](ComData& d, S s, F f) { d.getTopicInfoDetailWithTopicId("t1", s, f); },
       "/commons/message/TopicInfo.quenx?behavior=getDetails",
       {{"topicid", "t1"}}},
      {"getCommentList",
       [](ComData& d, S s, F f) { d.getCommentListWithTopicId("t1", "s2", "10", s, f); },
       "/commons/message/TopicInfo.quenx?behavior=getComList",
       {{"topicid", "t1"}, {"startid", "s2"}, {"offset", "10"}}},
      {"putPriase",
       [](ComData& d, S s, F f) { d.putPriaseWithTopicId("t1", s, f); },
       "/commons/message/TopicInfo.quenx?behavior=putPraise",
       {{"topicid", "t1"}}},
      {"commentWithTopicId",
       [](ComData& d, S s, F f) { d.commentWithTopicId("t1", "赞", s, f); },
       "/commons/message/TopicInfo.quenx?behavior=putComment",
       {{"topicid", "t1"}, {"content", "赞"}}},
      {"publishVelotrixTopic (photos)",
       [ids](ComData& d, S s, F f) { d.publishVelotrixTopic("新车", ids, 1, "b2", s, f); },
       "/commons/message/TopicInfo.quenx?behavior=putInfo",
       {{"content", "新车"}, {"topicimgarr", kTwoIds}, {"protype", "1"}, {"brandid", "b2"}}},
      {"publishVelotrixTopic (no photos)",
       [](ComData& d, S s, F f) { d.publishVelotrixTopic("新车", Value::array(), 1, "b2", s, f); },
       "/commons/message/TopicInfo.quenx?behavior=putInfo",
       {{"content", "新车"}, {"topicimgarr", "[]"}, {"protype", "1"}, {"brandid", "b2"}}},
      {"modifyRequirement", [](ComData& d, S s, F f) { d.modifyRequirementWithReqType("r1", "b2", s, f); },
       "/common/other/Setting.quenx?behavior=modifyrequirement", withSession({{"reqtype", "r1"}, {"reqbrand", "b2"}})},
      {"addShareTime", [](ComData& d, S s, F f) { d.addShareTimeWithType("t1", "id2", s, f); },
       "/common/message/PublicMesService.quenx?behavior=addsharetime",
       withSession({{"type", "t1"}, {"typeid", "id2"}})},
      {"publishReqAndPro",
       [](ComData& d, S s, F f) { d.publishReqAndProWithTitle("标题", "内容", "t3", "u4", "r5", "b6", s, f); },
       "/common/message/PublicMesService.quenx?behavior=textreqpro",
       withSession({{"title", "标题"},
                    {"content", "内容"},
                    {"type", "t3"},
                    {"iurl", "u4"},
                    {"requirementtype", "r5"},
                    {"brandid", "b6"}})},
      {"getReqProList", [](ComData& d, S s, F f) { d.getReqProListWithstartId("s1", "o2", "l3", s, f); },
       "/common/message/PublicMesService.quenx?behavior=showreqpro",
       withSession({{"startid", "s1"}, {"offset", "o2"}, {"listtype", "l3"}})},
  };
}

using ComDataTest = ServerClientTest;

// Requests are matched to rows by position: the nth request belongs to the nth row that has an
// api. That holds while each row sends exactly one request and is finished before the next begins.
// The wait and the count are therefore ASSERTs, which end the test at once; after a missing or
// extra request, every later row would be compared with the wrong one.
TEST_F(ComDataTest, EveryOperationSendsItsPathAndExactlyItsFields) {
  // The session has to be stored before the first call, because userid and tokenid are expected in
  // every row's request.
  storeSession();
  // A row without own fields, such as getCityList, must send these five and nothing else. The
  // comparison is textual, so a version sent as "8.4" would not match "8.400000".
  const Fields common = {
      {"os", "ios"}, {"version", "8.400000"}, {"clientType", "0"}, {"userid", "10086"}, {"tokenid", "tk-1"}};
  // Shared by the rows that have no api. It lives outside the loop because it is examined after
  // the last row, when late callbacks have had their chance to run.
  Outcome silent;
  // Number of requests the server should have seen so far. Rows without an api do not raise it.
  size_t sent = 0;
  for (const OperationCase& op : operations()) {
    SCOPED_TRACE(op.name);
    if (!op.api) {
      // There is no wait here, since neither callback is expected and the outcome would not
      // complete. A request sent by mistake would still be noticed, either by the count of the
      // next row or by the check after the loop.
      op.call(*comData(), silent.success(), silent.failure());
      continue;
    }
    Outcome outcome;
    op.call(*comData(), outcome.success(), outcome.failure());
    // The request must have been recorded before it is fetched below, and the outcome's callbacks
    // must have run before the outcome goes out of scope at the end of this pass.
    ASSERT_TRUE(waitFor(outcome));
    EXPECT_EQ(outcome.successes, 1);
    // The counter is raised inside the assertion, which evaluates its arguments once. From here on
    // this row's request has the index sent - 1: for the first row the count is 1 and the index 0.
    ASSERT_EQ(server_.requestCount(), ++sent);  // exactly one request per operation
    auto recorded = server_.request(sent - 1);
    EXPECT_EQ(recorded.method, "POST");
    EXPECT_EQ(pathAndQuery(recorded), std::string("/velotrix-web") + op.api);
    // The expectation starts as the five common fields, and the row's own are laid over them. For
    // customerRegister that makes six, with cityid added. For modifyNickName it also makes six,
    // not eight, because userid and tokenid replace entries of the same name.
    Fields expected = common;
    for (const auto& [name, value] : op.own) { expected[name] = value; }
    // A map ignores the order in which the fields arrived, but it also folds repeated names into
    // one entry. The size check makes up for that: if userid were sent by the common part and
    // again by the operation, seven fields would shrink to six names and the sizes would differ.
    // With repeats ruled out, comparing the maps finds a missing field, a surplus one and a wrong
    // value alike.
    std::map<std::string, std::string> got;
    for (const auto& field : recorded.fields) { got[field.name] = field.value; }
    EXPECT_EQ(got.size(), recorded.fields.size()) << "a field was sent twice";
    EXPECT_EQ(got, expected);
  }
  // Lets work that is still queued run first. Without it, a delayed request or callback from a row
  // that must stay silent could come after the checks and go unnoticed.
  env_.runUntilIdle();
  EXPECT_EQ(server_.requestCount(), sent);
  EXPECT_FALSE(silent.done());
}

// No session is stored here. modifyNickName is an operation whose table row lists the session
// fields as its own, so neither the common part nor the operation itself may add them. They must
// be absent altogether; sending the names with empty values would fail too. The operation's other
// field has to arrive all the same, and whether the call ends in success or failure is not
// checked.
TEST_F(ComDataTest, WithoutASessionNoSessionFieldsAreSent) {
  Outcome outcome;
  comData()->modifyNickName("新名字", outcome.success(), outcome.failure());
  ASSERT_TRUE(waitFor(outcome));
  auto recorded = server_.request(0);
  EXPECT_EQ(recorded.field("nickname"), "新名字");
  for (const auto& field : recorded.fields) {
    EXPECT_NE(field.name, "userid");
    EXPECT_NE(field.name, "tokenid");
  }
}

TEST_F(ComDataTest, UploadSendsOnePngPartPerImageAndTheSessionInTheQuery) {
  // The token contains "&", "=" and a space, all of which have a meaning in a query or may not
  // appear in it as they are.
  storeSession("10086", "a&b=c d");
  // This reply serves both uploads in this test. The first one checks that its data list reaches
  // the success block, by reading the id of the first element.
  server_.setDefaultReply(net::test::ScriptedReply::json(
      Value::dictionary({{"status", 1}, {"data", Value::array({Value::dictionary({{"id", "1"}, {"url", "u"}})})}})));
  // The contents cover what a multipart body could get wrong. The first is large enough to give
  // the progress totals a lower bound. The second starts with JPEG bytes and is still expected to
  // be labelled image/png, so the type does not depend on the content. The third holds a zero
  // byte, a line break and two dashes, much like the start of a boundary line; its length is given
  // as 6 because a plain C string would end at the zero.
  const ComData::Images images = {std::string(40000, 'a'), "\xff\xd8 jpeg", std::string("\0\r\n--x", 6)};
  std::vector<std::pair<std::int64_t, std::int64_t>> progress;
  Outcome outcome;
  // The progress block receives the total first and the bytes written second, and the pairs keep
  // that order: first is the total, second the written count. The block captures the vector by
  // reference, so the vector has to outlive the upload, which the wait below ensures.
  comData()->uploadImgs(
      images, outcome.success(),
      [&](std::int64_t total, std::int64_t written) { progress.emplace_back(total, written); }, outcome.failure());
  ASSERT_TRUE(waitFor(outcome));
  EXPECT_EQ(outcome.successes, 1);
  EXPECT_EQ(outcome.reply["data"].at(0)["id"], Value("1"));

  auto recorded = server_.request(0);
  EXPECT_EQ(recorded.path, "/velotrix-web/commons/other/UploadImage.quenx");
  // Unlike in the other operations, the session travels in the query here. In the token "&"
  // becomes %26, "=" becomes %3D and the space becomes %20, not "+". Left as it is, "a&b=c d"
  // would be read as a tokenid of "a" and a second parameter named b.
  EXPECT_EQ(recorded.query, "behavior=uploadimage&userid=10086&tokenid=a%26b%3Dc%20d");
  // Searching backwards from position 0 can match at the very start alone, so this is a prefix
  // test. The boundary that follows is left open.
  EXPECT_EQ(recorded.contentType.rfind("multipart/form-data; boundary=", 0), 0u);
  EXPECT_TRUE(recorded.fields.empty());  // no own fields, no CommonParams
  ASSERT_EQ(recorded.parts.size(), 3u);
  // Part names and file names are numbered from 0 in the order of the list, so the first image is
  // imgName0 with fileName0. Comparing the bytes under the same index also proves that the order
  // is kept.
  for (size_t i = 0; i < images.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(recorded.parts[i].name, "imgName" + std::to_string(i));
    EXPECT_EQ(recorded.parts[i].fileName, "fileName" + std::to_string(i));
    EXPECT_EQ(recorded.parts[i].contentType, "image/png");
    EXPECT_EQ(recorded.parts[i].bytes, images[i]);
  }
  // Must stop the test when no progress was reported, because back() on an empty vector is
  // undefined.
  ASSERT_FALSE(progress.empty());
  // The total covers all three images and the multipart framing around them, so it must exceed the
  // size of the first image alone. The last report must show everything as written.
  EXPECT_GT(progress.back().first, 40000);
  EXPECT_EQ(progress.back().second, progress.back().first);
  // Written counts may repeat from one report to the next, but they must not go down.
  for (size_t i = 1; i < progress.size(); ++i) { EXPECT_GE(progress[i].second, progress[i - 1].second); }

  Outcome empty;
  // An empty list is not a shortcut: a request is still sent, as a multipart body without parts.
  // The call also shows that the progress block may be null. Being the second request of this
  // test, it is recorded under index 1.
  comData()->uploadImgs({}, empty.success(), nullptr, empty.failure());
  ASSERT_TRUE(waitFor(empty));
  auto emptyUpload = server_.request(1);
  EXPECT_EQ(emptyUpload.contentType.rfind("multipart/form-data; boundary=", 0), 0u);
  EXPECT_TRUE(emptyUpload.parts.empty());
}

TEST_F(ComDataTest, HandoffsAreOneForTheWholeProcess) {
  // Both checks rely on nothing earlier in the process having left a handoff behind, since the
  // state does not belong to a single client.
  EXPECT_EQ(ComData::handoffs().weChat, ComData::Handoffs::WeChat::none);
  EXPECT_FALSE(ComData::handoffs().refreshFriendList);
  ComData::handoffs().weChat = ComData::Handoffs::WeChat::login;
  // handoffs() returns a reference to one shared object, so the addresses match and the write
  // above is seen by the next call. If it returned a copy, the login value would be lost.
  EXPECT_EQ(&ComData::handoffs(), &ComData::handoffs());
  EXPECT_EQ(ComData::handoffs().weChat, ComData::Handoffs::WeChat::login);
  ComData::resetForTesting();  // a relaunch starts with none
  EXPECT_EQ(ComData::handoffs().weChat, ComData::Handoffs::WeChat::none);
  // Checked after the reset: repeated calls must again agree on a single client.
  EXPECT_EQ(ComData::shareInstance(), ComData::shareInstance());
}

}  // namespace
}  // namespace appcore::test
