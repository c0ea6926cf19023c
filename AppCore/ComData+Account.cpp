/*
 * Turns account, profile, friend, topic and publishing calls into server requests. Each method
 * names an endpoint, lists its arguments under the wire keys and hands the result with both
 * callbacks to send(). Nothing is remembered between calls here, so paging positions, ids and
 * codes come from the caller every time. Bodies for /commons/ paths are built with fields();
 * sessionFields() appears only with /common/ paths, though the /common/unvalidate/ requests use
 * fields() too.
 */
#include "AppCore/ComData.hpp"

#include <string_view>
#include <utility>

namespace {

// These prefixes stop right after "behavior=" so that a behavior name can follow, as in the path
// written out in full in modifyNickName. The roots /commons/ and /common/ are different paths and
// both occur, so the extra letter must not be evened out.
constexpr std::string_view kRegister = "/commons/login/ClientRegister.quenx?behavior=";
constexpr std::string_view kLogin = "/commons/login/ClientLogin.quenx?behavior=";
constexpr std::string_view kAlter = "/commons/login/ClientAlter.quenx?behavior=";
constexpr std::string_view kUnvalidate = "/common/unvalidate/UnvalidateService.quenx?behavior=";
constexpr std::string_view kThird = "/common/thirdlogin/Third.quenx?behavior=";
// Not interchangeable with the /common/other/Setting.quenx path in modifyRequirementWithReqType,
// which differs only in its root.
constexpr std::string_view kSetting = "/commons/other/Setting.quenx?behavior=";
constexpr std::string_view kFriends = "/commons/message/FriendList.quenx?behavior=";
constexpr std::string_view kTopics = "/commons/message/TopicInfo.quenx?behavior=";
constexpr std::string_view kPublic = "/common/message/PublicMesService.quenx?behavior=";

}  // namespace

void ComData::getLoginCodeOrResetPassWordWhitUserName(const base::Value& userName, const base::Value& valicodeType,
                                                      SuccessBlock complete, FailureBlock error) {
  // The kind of code wanted is told apart only by valicodetype, so the caller has to pass the
  // value that fits its flow.
  send(path(kRegister, "getregistercode"), fields({{"username", userName}, {"valicodetype", valicodeType}}),
       std::move(complete), std::move(error));
}

void ComData::registerWithcode(const base::Value& code, const base::Value& userName, const base::Value& nickName,
                               const base::Value& password, const base::Value& invitaCode, SuccessBlock success,
                               FailureBlock fail) {
  // Built in a local first because the invitation code is optional, while these four keys are
  // always listed.
  base::Value own =
      fields({{"verifycode", code}, {"username", userName}, {"nickname", nickName}, {"password", password}});
  // An absent code leaves the key out instead of sending it blank: nil or "" gives the four keys
  // above, "A1" adds invitacode as a fifth. The nil test stands first, so description() is asked
  // only of a real value.
  if (!invitaCode.isNil() && !invitaCode.description().empty()) { own.set("invitacode", invitaCode); }
  send(path(kRegister, "clientreg"), own, std::move(success), std::move(fail));
}

void ComData::loginWithUserName(const base::Value& userName, const base::Value& passWord, SuccessBlock complete,
                                FailureBlock error) {
  send(path(kLogin, "login"), fields({{"username", userName}, {"password", passWord}}), std::move(complete),
       std::move(error));
}

void ComData::pwdRestWithUserName(const base::Value& userName, const base::Value& code, const base::Value& password,
                                  SuccessBlock complete, FailureBlock error) {
  // Here verifycode takes the place of the old password that alterpwd asks for. The same key
  // carries the code in registerWithcode, whereas bindWithPhone calls it valicode.
  send(path(kAlter, "forgotpwd"), fields({{"username", userName}, {"verifycode", code}, {"password", password}}),
       std::move(complete), std::move(error));
}

void ComData::modifyPwdWithOldPassWord(const base::Value& oldPassWord, const base::Value& newPassWord,
                                       SuccessBlock complete, FailureBlock error) {
  // Takes no user name, so unlike pwdRestWithUserName the caller cannot say here whose password is
  // to change.
  send(path(kAlter, "alterpwd"), fields({{"oldpassword", oldPassWord}, {"newpassword", newPassWord}}),
       std::move(complete), std::move(error));
}

void ComData::logoutWithComplete(SuccessBlock complete, FailureBlock error) {
  // Only sends the request; this method itself clears nothing on the device, so follow-up work
  // belongs in the callbacks.
  send(path(kLogin, "logout"), fields({}), std::move(complete), std::move(error));
}

void ComData::thirdPartLoginWithOpenId(const base::Value& openId, SuccessBlock success, FailureBlock fail) {
  // The open id is the sole argument, with no password beside it; a nickname, requirement and
  // brand are passed only on registration through thirdReg.
  send(path(kUnvalidate, "thirdLogin"), fields({{"openid", openId}}), std::move(success), std::move(fail));
}

void ComData::thirdPartRegisterWithOpenId(const base::Value& openId, const base::Value& nickName,
                                          const base::Value& requirement, const base::Value& brandId,
                                          SuccessBlock success, FailureBlock fail) {
  // The keys requirementtype and reqbrandid belong to this endpoint. modifyRequirementWithReqType
  // sends its requirement and brand as reqtype and reqbrand, so the two field lists cannot be
  // shared.
  send(path(kUnvalidate, "thirdReg"),
       fields({{"openid", openId}, {"nickname", nickName}, {"requirementtype", requirement}, {"reqbrandid", brandId}}),
       std::move(success), std::move(fail));
}

void ComData::getPhoneCodeWithBind(const base::Value& userName, SuccessBlock success, FailureBlock fail) {
  // Asks for the code that bindWithWithUserName later passes back as valicode, so this call comes
  // first and both should name the same user.
  send(path(kThird, "getBindCode"), sessionFields({{"username", userName}}), std::move(success), std::move(fail));
}

void ComData::bindWithWithUserName(const base::Value& userName, const base::Value& passwd, const base::Value& valicode,
                                   SuccessBlock success, FailureBlock fail) {
  // The password parameter comes before the code, while registerWithcode takes the code first.
  // Both are base::Value, so a swapped pair still compiles and would go out under the wrong keys.
  send(path(kThird, "bindWithPhone"),
       sessionFields({{"valicode", valicode}, {"username", userName}, {"password", passwd}}), std::move(success),
       std::move(fail));
}

void ComData::modifyNickName(const base::Value& nickName, SuccessBlock success, FailureBlock fail) {
  send("/common/other/Other.quenx?behavior=modifynickname", sessionFields({{"nickname", nickName}}), std::move(success),
       std::move(fail));
}

void ComData::uploadModifyavator(const base::Value& imgUrl, const base::Value& type, SuccessBlock success,
                                 FailureBlock fail) {
  // No image data is read here: imgurl carries the reference the caller already has, and type
  // passes through unchanged.
  send(path(kSetting, "modifyBgAndAvator"), fields({{"imgurl", imgUrl}, {"type", type}}), std::move(success),
       std::move(fail));
}

void ComData::getInfoWithUserName(const base::Value& userName, SuccessBlock success, FailureBlock fail) {
  // The key is usernamehx, not the username key used by login and registration, so the value must
  // be the kind of name this endpoint looks up.
  send(path(kSetting, "getPersionInfo"), fields({{"usernamehx", userName}}), std::move(success), std::move(fail));
}

void ComData::upfeedbackWithContent(const base::Value& content, SuccessBlock success, FailureBlock fail) {
  send(path(kSetting, "feedback"), fields({{"feedbackcontent", content}}), std::move(success), std::move(fail));
}

void ComData::addFriendWithFriendName(const base::Value& friendName, SuccessBlock success, FailureBlock fail) {
  // Adding goes by friendusernamehx while delfriend goes by friendid, so the value used to add
  // someone cannot simply be reused to delete them.
  send(path(kFriends, "addfriend"), fields({{"friendusernamehx", friendName}}), std::move(success), std::move(fail));
}

void ComData::deleteFriendWithFriendId(const base::Value& friendId, SuccessBlock success, FailureBlock fail) {
  send(path(kFriends, "delfriend"), fields({{"friendid", friendId}}), std::move(success), std::move(fail));
}

void ComData::getFriendListWithKeyWord(const base::Value& keyword, const base::Value& startId,
                                       const base::Value& offset, SuccessBlock success, FailureBlock fail) {
  // The page is set by startid and offset exactly as given; a caller that wants the next page has
  // to work out the new values itself, usually from the rows it already holds.
  send(path(kFriends, "getFriendList"), fields({{"keyword", keyword}, {"startid", startId}, {"offset", offset}}),
       std::move(success), std::move(fail));
}

void ComData::getActivityInfoWithstartId(const base::Value& startId, const base::Value& offset, int reqType,
                                         const base::Value& brandId, const base::Value& keyword, SuccessBlock success,
                                         FailureBlock fail) {
  // Same five keys and behavior name as getTopicInfoWithstartId, only on another service, so a
  // change to one list probably concerns the other. The int reqType is wrapped by number() to fit
  // among the base::Value fields, and travels as protype.
  send("/commons/message/ActivityInfo.quenx?behavior=getInfoList",
       fields({{"startid", startId},
               {"offset", offset},
               {"protype", number(reqType)},
               {"brandid", brandId},
               {"keyword", keyword}}),
       std::move(success), std::move(fail));
}

void ComData::getTopicInfoWithstartId(const base::Value& startId, const base::Value& offset, int reqType,
                                      const base::Value& brandId, const base::Value& keyword, SuccessBlock success,
                                      FailureBlock fail) {
  // Keep the keys in step with getActivityInfoWithstartId; here too reqType goes out as protype,
  // not as reqtype.
  send(path(kTopics, "getInfoList"),
       fields({{"startid", startId},
               {"offset", offset},
               {"protype", number(reqType)},
               {"brandid", brandId},
               {"keyword", keyword}}),
       std::move(success), std::move(fail));
}

void ComData::getTopicInfoDetailWithTopicId(const base::Value& topicId, SuccessBlock success, FailureBlock fail) {
  send(path(kTopics, "getDetails"), fields({{"topicid", topicId}}), std::move(success), std::move(fail));
}

void ComData::getCommentListWithTopicId(const base::Value& topicId, const base::Value& startId,
                                        const base::Value& offset, SuccessBlock success, FailureBlock fail) {
  send(path(kTopics, "getComList"), fields({{"topicid", topicId}, {"startid", startId}, {"offset", offset}}),
       std::move(success), std::move(fail));
}

void ComData::putPriaseWithTopicId(const base::Value& topicId, SuccessBlock success, FailureBlock fail) {
  // Carries no on or off flag, so what a second call for the same topic does is decided by the
  // server.
  send(path(kTopics, "putPraise"), fields({{"topicid", topicId}}), std::move(success), std::move(fail));
}

void ComData::commentWithTopicId(const base::Value& topicId, const base::Value& content, SuccessBlock success,
                                 FailureBlock fail) {
  send(path(kTopics, "putComment"), fields({{"topicid", topicId}, {"content", content}}), std::move(success),
       std::move(fail));
}

void ComData::publishVelotrixTopic(const base::Value& content, const base::Value& imgArr, int reqType,
                                   const base::Value& brandId, SuccessBlock success, FailureBlock fail) {
  // The image list is turned into JSON text so that it fits in one field, topicimgarr; the other
  // values are single items and need no such step.
  send(path(kTopics, "putInfo"),
       fields({{"content", content},
               {"topicimgarr", jsonText(imgArr)},
               {"protype", number(reqType)},
               {"brandid", brandId}}),
       std::move(success), std::move(fail));
}

void ComData::modifyRequirementWithReqType(const base::Value& reqType, const base::Value& reqBrand,
                                           SuccessBlock success, FailureBlock fail) {
  // Written out in full because kSetting has the /commons/ root; using the constant here would
  // reach another path.
  send("/common/other/Setting.quenx?behavior=modifyrequirement",
       sessionFields({{"reqtype", reqType}, {"reqbrand", reqBrand}}), std::move(success), std::move(fail));
}

void ComData::addShareTimeWithType(const base::Value& type, const base::Value& typeId, SuccessBlock success,
                                   FailureBlock fail) {
  send(path(kPublic, "addsharetime"), sessionFields({{"type", type}, {"typeid", typeId}}), std::move(success),
       std::move(fail));
}

void ComData::publishReqAndProWithTitle(const base::Value& title, const base::Value& content, const base::Value& type,
                                        const base::Value& iurl, const base::Value& reqTypeId,
                                        const base::Value& productTypeId, SuccessBlock success, FailureBlock fail) {
  // Two parameters change name on the way out: reqTypeId becomes requirementtype, and
  // productTypeId becomes brandid, so callers must pass a brand id in that last position.
  send(path(kPublic, "textreqpro"),
       sessionFields({{"title", title},
                      {"content", content},
                      {"type", type},
                      {"iurl", iurl},
                      {"requirementtype", reqTypeId},
                      {"brandid", productTypeId}}),
       std::move(success), std::move(fail));
}

void ComData::getReqProListWithstartId(const base::Value& startId, const base::Value& offset,
                                       const base::Value& listType, SuccessBlock success, FailureBlock fail) {
  // One endpoint serves several lists, and listtype alone selects among them; startid and offset
  // then place the page inside the chosen list.
  send(path(kPublic, "showreqpro"), sessionFields({{"startid", startId}, {"offset", offset}, {"listtype", listType}}),
       std::move(success), std::move(fail));
}
