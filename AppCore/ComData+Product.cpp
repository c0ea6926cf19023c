/*
 * Fetches seller and product data and submits merchant applications, spread over three services
 * for merchants, product lists and product details. A typical path runs from a seller to its car
 * types and product list, then to one product's details, prices and parameters, with ids taken
 * from earlier replies. The seller is mostly named distributorid on the wire, whatever the
 * parameter is called. Only the paged parameter request uses sessionFields().
 */
#include "AppCore/ComData.hpp"

#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kMerchant = "/commons/product/Merchant.quenx?behavior=";
constexpr std::string_view kProductList = "/commons/product/ProductList.quenx?behavior=";
constexpr std::string_view kProductDetail = "/commons/product/ProductDetail.quenx?behavior=";

}  // namespace

void ComData::getSellerDetailWithSellerId(const base::Value& sellerId, const base::Value& type,
                                          const base::Value& productType, SuccessBlock success, FailureBlock fail) {
  // This endpoint takes the seller under plain id, unlike the distributorid of the other seller
  // requests here, and type and producttype are separate filters.
  send(path(kMerchant, "merchantInfo"), fields({{"id", sellerId}, {"type", type}, {"producttype", productType}}),
       std::move(success), std::move(fail));
}

void ComData::getSellerInfoActivityWithDisId(const base::Value& disId, const base::Value& startId,
                                             const base::Value& offset, SuccessBlock success, FailureBlock fail) {
  // Pages through one seller's activities; startid and offset are the caller's to advance.
  send(path(kMerchant, "merchantInfoActivity"),
       fields({{"distributorid", disId}, {"startid", startId}, {"offset", offset}}), std::move(success),
       std::move(fail));
}

void ComData::getProductListWithDistributorid(const base::Value& distributorId, const base::Value& carTypeId,
                                              const base::Value& startId, const base::Value& offset, int reqType,
                                              SuccessBlock success, FailureBlock fail) {
  // Narrows one seller's products by car type and by kind. Here reqType is an int and needs
  // number(), while getSecondCarTypeListWithDisId and getProductDetailWithSellerId take it as a
  // base::Value; in the three requests it ends up under type.
  send(path(kProductList, "getProductList"),
       fields({{"distributorid", distributorId},
               {"cartypeid", carTypeId},
               {"startid", startId},
               {"offset", offset},
               {"type", number(reqType)}}),
       std::move(success), std::move(fail));
}

void ComData::getSecondCarTypeListWithDisId(const base::Value& disId, const base::Value& reqType, SuccessBlock success,
                                            FailureBlock fail) {
  // Gives the car types from which a caller can take the cartypeid for
  // getProductListWithDistributorid, so both calls should use the same seller and type.
  send(path(kProductList, "getCarType"), fields({{"distributorid", disId}, {"type", reqType}}), std::move(success),
       std::move(fail));
}

void ComData::getProductDetailWithSellerId(const base::Value& sellerId, const base::Value& productId,
                                           const base::Value& reqType, SuccessBlock success, FailureBlock fail) {
  // The product is asked for together with its seller: sellerId becomes distributorid, and both
  // ids are needed along with the type.
  send(path(kProductDetail, "getProductDetail"),
       fields({{"distributorid", sellerId}, {"productid", productId}, {"type", reqType}}), std::move(success),
       std::move(fail));
}

void ComData::getProductPriceWithProductId(const base::Value& productId, const base::Value& disId,
                                           const base::Value& year, const base::Value& month, SuccessBlock success,
                                           FailureBlock fail) {
  // Year is taken before month, though the body lists month first. Keys decide the meaning there,
  // but in a call the order counts: 2015 and 6 swapped would ask for month 2015 of year 6.
  send(path(kProductDetail, "getCarPriceIndex"),
       fields({{"productid", productId}, {"distributorid", disId}, {"month", month}, {"year", year}}),
       std::move(success), std::move(fail));
}

void ComData::getProductParamsWithProduct(const base::Value& productId, SuccessBlock success, FailureBlock fail) {
  // This overload asks for the parameters without paging; adding startId and offset selects the
  // one below.
  send(path(kProductDetail, "getCarParam"), fields({{"productid", productId}}), std::move(success), std::move(fail));
}

void ComData::getProductParamsWithProduct(const base::Value& productId, const base::Value& startId,
                                          const base::Value& offset, SuccessBlock success, FailureBlock fail) {
  // Same behavior as the one-value overload, but with paging keys and a body from sessionFields(),
  // so the two differ in more than the page and should not be merged without checking both
  // callers.
  send(path(kProductDetail, "getCarParam"),
       sessionFields({{"productid", productId}, {"startid", startId}, {"offset", offset}}), std::move(success),
       std::move(fail));
}

void ComData::postProductDetailErrorWithSellerId(const base::Value& sellerId, const base::Value& error,
                                                 SuccessBlock success, FailureBlock fail) {
  // The error argument is the reported text, not a callback as in some ComData methods; failures
  // go to fail. The key errorContent has a capital letter, unlike the other keys here, and must
  // keep it.
  send(path(kProductDetail, "pushAppErrorMsg"), fields({{"distributorid", sellerId}, {"errorContent", error}}),
       std::move(success), std::move(fail));
}

void ComData::getVelotrixInfoFromDistrId(const base::Value& distributorId, SuccessBlock success, FailureBlock fail) {
  send(path(kProductDetail, "getVelotrix"), fields({{"distributorid", distributorId}}), std::move(success),
       std::move(fail));
}

void ComData::verifymerregWithDistributorname(const base::Value& distributorName, const base::Value& names,
                                              const base::Value& phone, const base::Value& cityId,
                                              const base::Value& address, const base::Value& descripts,
                                              const base::Value& operatrange, const base::Value& shopimageurl,
                                              const base::Value& licenseiurl, SuccessBlock success, FailureBlock fail) {
  // Nine base::Value arguments in a row mean the compiler cannot catch a misplaced one, so compare
  // calls with this list. The operatrange parameter goes out as operaterange, and the two pictures
  // are passed as URL values, not as files.
  send(path(kMerchant, "fillInformation"),
       fields({{"distributorname", distributorName},
               {"names", names},
               {"phone", phone},
               {"cityid", cityId},
               {"address", address},
               {"descripts", descripts},
               {"operaterange", operatrange},
               {"shopimageurl", shopimageurl},
               {"licenseiurl", licenseiurl}}),
       std::move(success), std::move(fail));
}

void ComData::verifymerregWithSuccess(SuccessBlock success, FailureBlock fail) {
  // Submits nothing: this overload without form values asks informationAudit, while the one above
  // sends the application through fillInformation.
  send(path(kMerchant, "informationAudit"), fields({}), std::move(success), std::move(fail));
}
