/*
 * Turns calls from screens into posts to the product server and keeps the small state one screen
 * leaves for another. An ordinary operation joins its path, collects its fields as a dictionary
 * and goes through send to the shared HttpManager. The image upload builds its own request
 * instead, because its session values travel in the query and its body is multipart. The instance
 * holds no data of its own; the handoffs live in a separate process-wide slot.
 */
#include "AppCore/ComData.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/HttpManager.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/base/ResetRegistry.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/net/FormEncoding.hpp"
#include "Platform/net/MultipartBody.hpp"

#include <utility>

namespace {

ComData::Handoffs& handoffsSlot() {
  static auto* handoffs = new ComData::Handoffs;  // process-wide, never destroyed
  // Runs on each access, so the same name and function are registered repeatedly, also when
  // resetForTesting itself comes through here.
  base::registerResetForTesting("ComData", &ComData::resetForTesting);
  return *handoffs;
}

// The session value for the upload's query: escaped, so no user id or token can add or
// end a query field; "" when none is stored.
std::string queryValue(const base::Value& value) {
  // Encoding happens before the text joins the URL: the "&" in a token "a&b" is escaped, so the
  // token stays one value.
  return value.isNil() ? std::string() : net::percentEncode(value.description());
}

}  // namespace

std::shared_ptr<ComData> ComData::shareInstance() {
  // Uses new rather than make_shared because the constructor is private.
  static auto* instance = new std::shared_ptr<ComData>(new ComData());  // process-wide, never destroyed
  return *instance;
}

// Returns the shared object itself, so a caller's assignment is at once visible to the next
// screen.
ComData::Handoffs& ComData::handoffs() {
  base::assertMainThread();
  return handoffsSlot();
}

void ComData::resetForTesting() {
  // Assigns in place, so references handed out earlier stay valid and see the defaults: no WeChat
  // answer awaited, no reload due.
  handoffsSlot() = Handoffs();
}

// Adds no separator and escapes nothing; the service part must already end in "behavior=".
std::string ComData::path(std::string_view service, std::string_view behavior) {
  std::string path(service);
  path += behavior;
  return path;
}

void ComData::send(std::string api, const base::Value& fields, SuccessBlock success, FailureBlock fail) {
  HttpManager::shareManager()->post(
      HttpRequest::requestWithApi(std::move(api), fields, std::move(success), std::move(fail)));
}

// Without items the result is still a dictionary, which CommonParams::addTo needs: it ignores
// anything else.
base::Value ComData::fields(Fields items) {
  base::Value result = base::Value::dictionary();
  for (const auto& [key, value] : items) { result.set(key, value); }  // setting missing sets nothing
  return result;
}

base::Value ComData::sessionFields(Fields items) {
  base::Value result = fields(items);
  // Set after the own fields, so the session wins over an own field of the same name. Without a
  // stored session, both fields stay out.
  result.set("userid", SessionStore::current().userId());
  result.set("tokenid", SessionStore::current().token());
  return result;
}

// Zero becomes the text "0", a present value, so its field is sent.
base::Value ComData::number(int value) {
  return base::Value(std::to_string(value));
}

base::Value ComData::jsonText(const base::Value& list) {
  auto text = AppUtils::dataTransferToJson(list);
  return text ? base::Value(std::move(*text)) : base::Value();
}

void ComData::uploadImgs(Images images, SuccessBlock success, HttpRequest::UploadBlock upload, FailureBlock failure) {
  std::string api = base::stringWithFormat("%@&userid=%@&tokenid=%@",
                                           {base::Value("/commons/other/UploadImage.quenx?behavior=uploadimage"),
                                            base::Value(queryValue(SessionStore::current().userId())),
                                            base::Value(queryValue(SessionStore::current().token()))});
  auto request =
      HttpRequest::requestWithApiNormalParams(std::move(api), base::Value(), std::move(success), std::move(failure));
  // Both blocks are attached before the post below, so the request is complete when HttpManager
  // receives it.
  request->setUploadBlock(std::move(upload));
  // The closure owns the image bytes, since this method returns before the outcome arrives. Two
  // images give parts "imgName0" and "imgName1".
  request->setBodyBlock([images = std::move(images)](net::MultipartBody& body) {
    for (size_t i = 0; i < images.size(); ++i) {
      body.appendFilePart(images[i], "imgName" + std::to_string(i), "fileName" + std::to_string(i), "image/png");
    }
  });
  HttpManager::shareManager()->post(request);
}

void ComData::getProductCommentWihtProductId(const base::Value& productId, const base::Value& distributorId,
                                             const base::Value& startId, const base::Value& offset,
                                             SuccessBlock success, FailureBlock fail) {
  // Product comments are not served: callers get no request and no answer.
  (void)productId;
  (void)distributorId;
  (void)startId;
  (void)offset;
  (void)success;
  (void)fail;
}
