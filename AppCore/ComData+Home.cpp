/*
 * Sends the requests behind the home screens: cities, advertisements, the user's position, brands,
 * and lists of nearby users and dealers. Several lists exist twice, once under kUserList with
 * sessionFields() and no coordinates among the arguments, and once under kNoLoginHome with
 * fields() and coordinates supplied by the caller. Which one to call is the caller's decision, as
 * nothing here tests for a login. Apart from the brand list, requests go out through send().
 */
#include "AppCore/ComData.hpp"
#include "AppCore/HttpManager.hpp"

#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kHome = "/commons/home/Home.quenx?behavior=";
constexpr std::string_view kUserList = "/common/userlist/UserListService.quenx?behavior=";
// Ends in the same Home.quenx as kHome but lies in another folder under another root, so the two
// prefixes are not interchangeable.
constexpr std::string_view kNoLoginHome = "/common/other/Home.quenx?behavior=";

}  // namespace

void ComData::getCityListWithSuccess(SuccessBlock success, FailureBlock fail) {
  send(path(kHome, "getCityList"), fields({}), std::move(success), std::move(fail));
}

void ComData::customerRegisterWithCityId(const base::Value& cityId, SuccessBlock success, FailureBlock fail) {
  // Stores the choice that getMyRegisterCityWithSuccess asks for again through downCity; it takes
  // the city's id, not its name.
  send(path(kHome, "uploadCity"), fields({{"cityid", cityId}}), std::move(success), std::move(fail));
}

void ComData::getMyRegisterCityWithSuccess(SuccessBlock success, FailureBlock fail) {
  send(path(kHome, "downCity"), fields({}), std::move(success), std::move(fail));
}

void ComData::gethomeAdInfo(SuccessBlock success, FailureBlock fail) {
  send(path(kHome, "getAdsColumn"), fields({}), std::move(success), std::move(fail));
}

void ComData::getAdImgWithType(int type, SuccessBlock success, FailureBlock fail) {
  // The int is wrapped by number() because the field list holds base::Value entries.
  send(path(kHome, "getAdsPhoto"), fields({{"type", number(type)}}), std::move(success), std::move(fail));
}

void ComData::uploadLocationWithLat(const base::Value& latitude, const base::Value& longitude, SuccessBlock success,
                                    FailureBlock fail) {
  // Latitude is the first parameter here, while the other methods in this file that take
  // coordinates put longitude first. Both are base::Value, so a swap compiles and sends the
  // position mirrored. The key is spelled "longtitude" throughout these requests; changing it on
  // this side alone would send a different field.
  send(path(kHome, "updateLocation"), fields({{"longtitude", longitude}, {"latitude", latitude}}), std::move(success),
       std::move(fail));
}

void ComData::getUserAndDisWithLongtitude(const base::Value& longitude, const base::Value& latitude, int reqType,
                                          const base::Value& brandId, int userType, SuccessBlock success,
                                          FailureBlock fail) {
  // Filters by requirement, brand and kind of user in one request. The two ints sit apart in the
  // parameter list but have the same type, so reqType and userType are easily exchanged without
  // any compile error.
  send(path(kHome, "getUserAndDis"),
       fields({{"longtitude", longitude},
               {"latitude", latitude},
               {"reqtype", number(reqType)},
               {"brandid", brandId},
               {"usertype", number(userType)}}),
       std::move(success), std::move(fail));
}

void ComData::getNearMateDetailInfoWithMateId(const base::Value& mateId, SuccessBlock success, FailureBlock fail) {
  // The mate's id travels as memberid, the key this endpoint uses for the person being looked up.
  send(path(kHome, "getCarMateInfo"), fields({{"memberid", mateId}}), std::move(success), std::move(fail));
}

void ComData::getBrandlistWithKeyword(const base::Value& keyword, SuccessBlock success, FailureBlock fail) {
  (void)keyword;  // never sent: every caller lists all brands
  // Goes straight to HttpManager with a path and the callbacks, without send() or a field list. A
  // change made in send(), fields() or sessionFields() therefore does not reach this request.
  HttpManager::shareManager()->post(
      HttpRequest::requestWithApi(path(kHome, "getBrandList"), std::move(success), std::move(fail)));
}

void ComData::getNearDealerListWithChooseId(const base::Value& chooseId, const base::Value& brandType,
                                            const base::Value& startId, const base::Value& offset, SuccessBlock success,
                                            FailureBlock fail) {
  // The filters come before the paging values here, but after them in getNearMateListWithStartId.
  // As these are all base::Value, copying a call from one to the other compiles with the values in
  // the wrong fields.
  send(path(kUserList, "nearmerchantlist"),
       sessionFields({{"chooseid", chooseId}, {"brandtype", brandType}, {"startid", startId}, {"offset", offset}}),
       std::move(success), std::move(fail));
}

void ComData::getNearMateListWithStartId(const base::Value& startId, const base::Value& offset,
                                         const base::Value& brandType, const base::Value& chooseId,
                                         SuccessBlock success, FailureBlock fail) {
  // The number of arguments picks the overload, and with it the endpoint: four values ask
  // nearfrilist, three ask getuserreqlist. Leaving out chooseId would not relax the filter but
  // send a different request, with brandType taken as the requirement.
  send(path(kUserList, "nearfrilist"),
       sessionFields({{"startid", startId}, {"offset", offset}, {"brandtype", brandType}, {"chooseid", chooseId}}),
       std::move(success), std::move(fail));
}

void ComData::getNearMateListWithStartId(const base::Value& startId, const base::Value& offset,
                                         const base::Value& requirementType, SuccessBlock success, FailureBlock fail) {
  // Shares its behavior name with getNoLogin_NearMateListWithLong, which goes to kNoLoginHome and
  // has to add the coordinates.
  send(path(kUserList, "getuserreqlist"),
       sessionFields({{"startid", startId}, {"offset", offset}, {"requirementtype", requirementType}}),
       std::move(success), std::move(fail));
}

void ComData::uploadMylocationWithLongtitude(const base::Value& longitude, const base::Value& latitude,
                                             const base::Value& address, SuccessBlock success, FailureBlock fail) {
  // Differs from uploadLocationWithLat in sending an address too, in using another service, and in
  // taking longitude before latitude.
  send("/common/location/LocationInfoService.quenx?behavior=uplocainfo",
       sessionFields({{"longtitude", longitude}, {"latitude", latitude}, {"address", address}}), std::move(success),
       std::move(fail));
}

void ComData::getNoLogin_NearMateListWithLong(const base::Value& longitude, const base::Value& latitude,
                                              const base::Value& startId, const base::Value& offset,
                                              const base::Value& requirementType, SuccessBlock success,
                                              FailureBlock fail) {
  // Coordinates are passed as fields here, which the three-value getNearMateListWithStartId does
  // not ask of its caller. The name differs from getNoLoginNearMateListWithLong only by an
  // underscore and one fewer value, yet that one asks nearfrilist.
  send(path(kNoLoginHome, "getuserreqlist"),
       fields({{"longtitude", longitude},
               {"latitude", latitude},
               {"startid", startId},
               {"offset", offset},
               {"requirementtype", requirementType}}),
       std::move(success), std::move(fail));
}

void ComData::getNoLoginCarlistForCustomertWithLong(const base::Value& longitude, const base::Value& latitude,
                                                    const base::Value& requirement, const base::Value& startId,
                                                    const base::Value& offset, SuccessBlock success,
                                                    FailureBlock fail) {
  // Takes the requirement before startId and offset, the reverse of
  // getNoLogin_NearMateListWithLong, although both have five values of the same type.
  send(path(kNoLoginHome, "nearbrandlist"),
       fields({{"longtitude", longitude},
               {"latitude", latitude},
               {"requirementtype", requirement},
               {"startid", startId},
               {"offset", offset}}),
       std::move(success), std::move(fail));
}

void ComData::getNoLoginNearDealerListWithLong(const base::Value& longitude, const base::Value& latitude,
                                               const base::Value& chooseId, const base::Value& brandType,
                                               const base::Value& startId, const base::Value& offset,
                                               SuccessBlock success, FailureBlock fail) {
  // Counterpart of getNearDealerListWithChooseId with the same four filter and paging keys plus
  // coordinates, but the behavior is getmerchantlist here and nearmerchantlist there.
  send(path(kNoLoginHome, "getmerchantlist"),
       fields({{"longtitude", longitude},
               {"latitude", latitude},
               {"chooseid", chooseId},
               {"brandtype", brandType},
               {"startid", startId},
               {"offset", offset}}),
       std::move(success), std::move(fail));
}

void ComData::getNoLoginNearMateListWithLong(const base::Value& longitude, const base::Value& latitude,
                                             const base::Value& startId, const base::Value& offset,
                                             const base::Value& brandType, const base::Value& chooseId,
                                             SuccessBlock success, FailureBlock fail) {
  // Counterpart of the four-value getNearMateListWithStartId: same behavior name and keys, with
  // the coordinates added in front. A new filter normally has to be added to both.
  send(path(kNoLoginHome, "nearfrilist"),
       fields({{"longtitude", longitude},
               {"latitude", latitude},
               {"startid", startId},
               {"offset", offset},
               {"brandtype", brandType},
               {"chooseid", chooseId}}),
       std::move(success), std::move(fail));
}

// listType goes out as usertype and requirement as reqtype, the same five keys as
// getUserAndDisWithLongtitude, but with the int that becomes usertype moved to the front.
void ComData::getNearByWithRequestListType(int listType, const base::Value& longitude, const base::Value& latitude,
                                           const base::Value& brandId, int requirement, SuccessBlock success,
                                           FailureBlock fail) {
  send("/commons/near/xx",
       fields({{"longtitude", longitude},
               {"latitude", latitude},
               {"brandid", brandId},
               {"usertype", number(listType)},
               {"reqtype", number(requirement)}}),
       std::move(success), std::move(fail));
}
