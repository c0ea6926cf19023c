#pragma once

#include "AppCore/HttpRequest.hpp"
#include "Platform/base/Value.hpp"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// The one facade through which screens reach the product server: one method per server
/// operation, each bound to one path. A method turns its arguments into the operation's
/// form fields, makes an HttpRequest (which adds the CommonParams) and hands it to
/// HttpManager::post, then returns; the outcome arrives in one of the handlers on the
/// main thread, or in none for a −899 reply. Main-thread only.
///
/// Arguments: a text argument (base::Value, so that values read from server records pass
/// straight through) is sent as its "%@" text; an `int` is sent as decimal text; a list
/// argument is sent as the pretty-printed JSON text of AppUtils::dataTransferToJson. A
/// missing value, or a list that cannot be written as JSON, leaves its field out. The
/// operations under "/common/" that act for the user also carry the session's "userid"
/// and "tokenid" (once: the CommonParams add the same values).
class ComData {
 public:
  using Images = std::vector<std::string>;  // encoded image bytes, one per part

  static std::shared_ptr<ComData> shareInstance();
  // What one screen leaves for another: process-wide, never stored, main thread only.
  struct Handoffs {
    // What a URL WeChat hands back answers: set when a login or a share goes to
    // WeChat; the application delegate consumes it and gives that URL to the sharing
    // service.
    enum class WeChat { none, login, share };
    WeChat weChat = WeChat::none;
    // A friend request was accepted: the friend list reloads when it shows next.
    bool refreshFriendList = false;
  };
  static Handoffs& handoffs();

  // --- City, home, position and nearby lists (ComData+Home.cpp) --------------------

  void getCityListWithSuccess(SuccessBlock success, FailureBlock fail);
  void customerRegisterWithCityId(const base::Value& cityId, SuccessBlock success, FailureBlock fail);
  void getMyRegisterCityWithSuccess(SuccessBlock success, FailureBlock fail);
  void gethomeAdInfo(SuccessBlock success, FailureBlock fail);
  // type: 0 the home tab, 1 a dealer's product list.
  void getAdImgWithType(int type, SuccessBlock success, FailureBlock fail);
  void uploadLocationWithLat(const base::Value& latitude, const base::Value& longitude, SuccessBlock success,
                             FailureBlock fail);
  // userType: 1 nearby dealers, 0 nearby car mates.
  void getUserAndDisWithLongtitude(const base::Value& longitude, const base::Value& latitude, int reqType,
                                   const base::Value& brandId, int userType, SuccessBlock success, FailureBlock fail);
  void getNearMateDetailInfoWithMateId(const base::Value& mateId, SuccessBlock success, FailureBlock fail);
  // The keyword is not sent (every caller lists all brands).
  void getBrandlistWithKeyword(const base::Value& keyword, SuccessBlock success, FailureBlock fail);
  void getNearDealerListWithChooseId(const base::Value& chooseId, const base::Value& brandType,
                                     const base::Value& startId, const base::Value& offset, SuccessBlock success,
                                     FailureBlock fail);
  void getNearMateListWithStartId(const base::Value& startId, const base::Value& offset, const base::Value& brandType,
                                  const base::Value& chooseId, SuccessBlock success, FailureBlock fail);
  void getNearMateListWithStartId(const base::Value& startId, const base::Value& offset,
                                  const base::Value& requirementType, SuccessBlock success, FailureBlock fail);
  void uploadMylocationWithLongtitude(const base::Value& longitude, const base::Value& latitude,
                                      const base::Value& address, SuccessBlock success, FailureBlock fail);
  void getNoLogin_NearMateListWithLong(const base::Value& longitude, const base::Value& latitude,
                                       const base::Value& startId, const base::Value& offset,
                                       const base::Value& requirementType, SuccessBlock success, FailureBlock fail);
  void getNoLoginCarlistForCustomertWithLong(const base::Value& longitude, const base::Value& latitude,
                                             const base::Value& requirement, const base::Value& startId,
                                             const base::Value& offset, SuccessBlock success, FailureBlock fail);
  void getNoLoginNearDealerListWithLong(const base::Value& longitude, const base::Value& latitude,
                                        const base::Value& chooseId, const base::Value& brandType,
                                        const base::Value& startId, const base::Value& offset, SuccessBlock success,
                                        FailureBlock fail);
  void getNoLoginNearMateListWithLong(const base::Value& longitude, const base::Value& latitude,
                                      const base::Value& startId, const base::Value& offset,
                                      const base::Value& brandType, const base::Value& chooseId, SuccessBlock success,
                                      FailureBlock fail);
  // Sent to the bare path "/commons/near/xx".
  void getNearByWithRequestListType(int listType, const base::Value& longitude, const base::Value& latitude,
                                    const base::Value& brandId, int requirement, SuccessBlock success,
                                    FailureBlock fail);

  // --- Dealers, products and merchant information (ComData+Product.cpp) ------------

  void getSellerDetailWithSellerId(const base::Value& sellerId, const base::Value& type, const base::Value& productType,
                                   SuccessBlock success, FailureBlock fail);
  void getSellerInfoActivityWithDisId(const base::Value& disId, const base::Value& startId, const base::Value& offset,
                                      SuccessBlock success, FailureBlock fail);
  void getProductListWithDistributorid(const base::Value& distributorId, const base::Value& carTypeId,
                                       const base::Value& startId, const base::Value& offset, int reqType,
                                       SuccessBlock success, FailureBlock fail);
  void getSecondCarTypeListWithDisId(const base::Value& disId, const base::Value& reqType, SuccessBlock success,
                                     FailureBlock fail);
  // reqType is the page as decimal text: "0" car purchase, "1" insurance, "2" maintenance.
  void getProductDetailWithSellerId(const base::Value& sellerId, const base::Value& productId,
                                    const base::Value& reqType, SuccessBlock success, FailureBlock fail);
  void getProductPriceWithProductId(const base::Value& productId, const base::Value& disId, const base::Value& year,
                                    const base::Value& month, SuccessBlock success, FailureBlock fail);
  // Both share the path "…ProductDetail.quenx?behavior=getCarParam".
  void getProductParamsWithProduct(const base::Value& productId, SuccessBlock success, FailureBlock fail);
  void getProductParamsWithProduct(const base::Value& productId, const base::Value& startId, const base::Value& offset,
                                   SuccessBlock success, FailureBlock fail);
  void postProductDetailErrorWithSellerId(const base::Value& sellerId, const base::Value& error, SuccessBlock success,
                                          FailureBlock fail);
  void getVelotrixInfoFromDistrId(const base::Value& distributorId, SuccessBlock success, FailureBlock fail);
  // operatrange and shopimageurl are JSON texts the caller made; sent as they are.
  void verifymerregWithDistributorname(const base::Value& distributorName, const base::Value& names,
                                       const base::Value& phone, const base::Value& cityId, const base::Value& address,
                                       const base::Value& descripts, const base::Value& operatrange,
                                       const base::Value& shopimageurl, const base::Value& licenseiurl,
                                       SuccessBlock success, FailureBlock fail);
  void verifymerregWithSuccess(SuccessBlock success, FailureBlock fail);
  // Does nothing: sends nothing and never calls either handler.
  void getProductCommentWihtProductId(const base::Value& productId, const base::Value& distributorId,
                                      const base::Value& startId, const base::Value& offset, SuccessBlock success,
                                      FailureBlock fail);

  // --- Cart, orders and payment (ComData+Orders.cpp) --------------------------------

  void addShopCarWithSaleProductid(const base::Value& saleProductId, const base::Value& intention, SuccessBlock success,
                                   FailureBlock fail);
  void deleteGoodsWithCartId(const base::Value& cartId, SuccessBlock success, FailureBlock fail);
  void getShopCartListSuccess(SuccessBlock success, FailureBlock fail);
  // data: the JSON text of the caller's shop groups, sent as it is.
  void generateOrderWithData(const base::Value& data, int buyType, SuccessBlock success, FailureBlock fail);
  void getAliPayUrlWithOrderIdArr(const base::Value& orderIds, SuccessBlock success, FailureBlock fail);
  void getMyOrderWithStartId(const base::Value& startId, const base::Value& offset, int orderState,
                             SuccessBlock success, FailureBlock fail);
  void getOrderDetailWithOrders(const base::Value& orderIds, SuccessBlock success, FailureBlock fail);
  void orderRefundReqWithOrderId(const base::Value& orderId, const base::Value& count, const base::Value& money,
                                 const base::Value& type, const base::Value& account, const base::Value& grounds,
                                 SuccessBlock success, FailureBlock fail);
  void orderRefundInfoWithOrderId(const base::Value& orderId, SuccessBlock success, FailureBlock fail);
  void delMyOrderWithOrderId(const base::Value& orderId, SuccessBlock success, FailureBlock fail);
  void groupbuyOrderSucOrderId(const base::Value& orderId, const base::Value& passwd, SuccessBlock success,
                               FailureBlock fail);
  void commentWithContent(const base::Value& content, const base::Value& distributorId, const base::Value& productId,
                          SuccessBlock success, FailureBlock fail);
  void generateBookTime(const base::Value& time, const base::Value& orderId, SuccessBlock success, FailureBlock fail);
  void confirmBookWithOrderId(const base::Value& orderId, SuccessBlock success, FailureBlock fail);
  void paySuccessCallBackWithTradeNo(const base::Value& tradeNo, const base::Value& outTradeNo, SuccessBlock success,
                                     FailureBlock fail);
  void getWeixinPayUrlWithOrderIdArr(const base::Value& orderIds, SuccessBlock success, FailureBlock fail);

  // --- Account, friends and car-mate talks (ComData+Account.cpp) -------------------

  // valicodeType: "1" registration, "2" password recovery.
  void getLoginCodeOrResetPassWordWhitUserName(const base::Value& userName, const base::Value& valicodeType,
                                               SuccessBlock complete, FailureBlock error);
  // An empty invitation code is not sent at all.
  void registerWithcode(const base::Value& code, const base::Value& userName, const base::Value& nickName,
                        const base::Value& password, const base::Value& invitaCode, SuccessBlock success,
                        FailureBlock fail);
  // passWord: the upper-case MD5 text of what was typed.
  void loginWithUserName(const base::Value& userName, const base::Value& passWord, SuccessBlock complete,
                         FailureBlock error);
  void pwdRestWithUserName(const base::Value& userName, const base::Value& code, const base::Value& password,
                           SuccessBlock complete, FailureBlock error);
  void modifyPwdWithOldPassWord(const base::Value& oldPassWord, const base::Value& newPassWord, SuccessBlock complete,
                                FailureBlock error);
  void logoutWithComplete(SuccessBlock complete, FailureBlock error);
  void thirdPartLoginWithOpenId(const base::Value& openId, SuccessBlock success, FailureBlock fail);
  void thirdPartRegisterWithOpenId(const base::Value& openId, const base::Value& nickName,
                                   const base::Value& requirement, const base::Value& brandId, SuccessBlock success,
                                   FailureBlock fail);
  void getPhoneCodeWithBind(const base::Value& userName, SuccessBlock success, FailureBlock fail);
  void bindWithWithUserName(const base::Value& userName, const base::Value& passwd, const base::Value& valicode,
                            SuccessBlock success, FailureBlock fail);
  void modifyNickName(const base::Value& nickName, SuccessBlock success, FailureBlock fail);
  // type: "0" avatar, "1" background.
  void uploadModifyavator(const base::Value& imgUrl, const base::Value& type, SuccessBlock success, FailureBlock fail);
  void getInfoWithUserName(const base::Value& userName, SuccessBlock success, FailureBlock fail);
  void upfeedbackWithContent(const base::Value& content, SuccessBlock success, FailureBlock fail);
  void addFriendWithFriendName(const base::Value& friendName, SuccessBlock success, FailureBlock fail);
  void deleteFriendWithFriendId(const base::Value& friendId, SuccessBlock success, FailureBlock fail);
  void getFriendListWithKeyWord(const base::Value& keyword, const base::Value& startId, const base::Value& offset,
                                SuccessBlock success, FailureBlock fail);
  void getActivityInfoWithstartId(const base::Value& startId, const base::Value& offset, int reqType,
                                  const base::Value& brandId, const base::Value& keyword, SuccessBlock success,
                                  FailureBlock fail);
  void getTopicInfoWithstartId(const base::Value& startId, const base::Value& offset, int reqType,
                               const base::Value& brandId, const base::Value& keyword, SuccessBlock success,
                               FailureBlock fail);
  void getTopicInfoDetailWithTopicId(const base::Value& topicId, SuccessBlock success, FailureBlock fail);
  void getCommentListWithTopicId(const base::Value& topicId, const base::Value& startId, const base::Value& offset,
                                 SuccessBlock success, FailureBlock fail);
  void putPriaseWithTopicId(const base::Value& topicId, SuccessBlock success, FailureBlock fail);
  void commentWithTopicId(const base::Value& topicId, const base::Value& content, SuccessBlock success,
                          FailureBlock fail);
  // imgArr: the upload ids of the talk's photos (an empty list without photos).
  void publishVelotrixTopic(const base::Value& content, const base::Value& imgArr, int reqType,
                            const base::Value& brandId, SuccessBlock success, FailureBlock fail);
  void modifyRequirementWithReqType(const base::Value& reqType, const base::Value& reqBrand, SuccessBlock success,
                                    FailureBlock fail);
  void addShareTimeWithType(const base::Value& type, const base::Value& typeId, SuccessBlock success,
                            FailureBlock fail);
  void publishReqAndProWithTitle(const base::Value& title, const base::Value& content, const base::Value& type,
                                 const base::Value& iurl, const base::Value& reqTypeId,
                                 const base::Value& productTypeId, SuccessBlock success, FailureBlock fail);
  void getReqProListWithstartId(const base::Value& startId, const base::Value& offset, const base::Value& listType,
                                SuccessBlock success, FailureBlock fail);

  // --- Image upload (ComData.cpp) ----------------------------------------------------

  // A multipart POST without form fields or CommonParams, the session's user id and
  // token in its query: one part per image, in order, named "imgName<i>" with the file
  // name "fileName<i>" and the type "image/png" (whatever the bytes are). `upload` hears
  // the progress; the request may take 60 s. The reply's "data" lists {"id", "url"} per
  // image. An empty list sends a body without parts.
  void uploadImgs(Images images, SuccessBlock success, HttpRequest::UploadBlock upload, FailureBlock failure);

  // Forgets the scratch dictionary, as a new process would.
  static void resetForTesting();

 private:
  using Fields = std::initializer_list<std::pair<std::string_view, base::Value>>;
  ComData() = default;

  // The path of an operation of a service ("…/Home.quenx?behavior=" and "getCityList").
  static std::string path(std::string_view service, std::string_view behavior);
  // Makes the request (which adds the CommonParams) and posts it.
  static void send(std::string api, const base::Value& fields, SuccessBlock success, FailureBlock fail);
  // The own fields; missing values are left out.
  static base::Value fields(Fields items);
  // The own fields after the session's "userid" and "tokenid".
  static base::Value sessionFields(Fields items);
  static base::Value number(int value);
  // The list as JSON text; missing when it is not a list or cannot be written.
  static base::Value jsonText(const base::Value& list);
};
