/*
 * Maps the session onto fixed keys in the standard user defaults, and the per-user values onto
 * keys built from the stored user id. The per-user methods go through perUserKey, which reads
 * "userid" afresh on each call: once setRecord stores another id, they answer for that user, while
 * the earlier user's city and edit state stay under their own keys. So setRecord has to run before
 * setCity or setEditState. Each setter synchronizes after its last write.
 */
#include "AppCore/SessionStore.hpp"

#include "Platform/base/Strings.hpp"
#include "Platform/base/UserDefaults.hpp"

#include <optional>
#include <string>

namespace {

// Keys spelt as stored files have them ("avator").
constexpr const char* kSessionKeys[] = {"userid", "avator", "tokenid", "usertype", "username", "nickname"};
// Not one of kSessionKeys, so setRecord and record() leave the flag alone, and setSignedIn leaves
// the record alone.
constexpr const char* kIsLogin = "islogin";

base::UserDefaults& sessionDefaults() {
  return base::UserDefaults::standard();
}

// The key of a per-user value, or nothing while no user id is stored.
std::optional<std::string> perUserKey(std::string_view format) {
  base::Value uid = SessionStore::current().userId();
  if (uid.isNil()) { return std::nullopt; }
  std::string id = uid.description();
  // An empty id would give the bare key "mycityname", shared by everyone without an id. With id
  // "42" the key is "mycityname42".
  if (id.empty()) { return std::nullopt; }
  return base::stringWithFormat(format, {base::Value(id)});
}

}  // namespace

SessionStore& SessionStore::current() {
  static auto* store = new SessionStore();
  return *store;
}

void SessionStore::setRecord(const base::Value& uid, const base::Value& avatar, const base::Value& tokenId,
                             const base::Value& userType, const base::Value& userName, const base::Value& nickName) {
  // Paired with kSessionKeys by index, so both lists must keep the same order and length: index 1
  // puts the avatar under "avator".
  const base::Value* values[] = {&uid, &avatar, &tokenId, &userType, &userName, &nickName};
  for (size_t i = 0; i < std::size(kSessionKeys); ++i) {
    // Removed rather than skipped, or the previous user's value would survive inside the new
    // record.
    if (values[i]->isNil()) {
      sessionDefaults().removeObjectForKey(kSessionKeys[i]);
    } else {
      sessionDefaults().setObject(*values[i], kSessionKeys[i]);
    }
  }
  (void)sessionDefaults().synchronize();
}

base::Value SessionStore::record() const {
  base::Value record = base::Value::dictionary();
  for (const char* key : kSessionKeys) { record.set(key, sessionDefaults().objectForKey(key)); }
  return record;
}

base::Value SessionStore::userId() const {
  return sessionDefaults().objectForKey("userid");
}
base::Value SessionStore::token() const {
  return sessionDefaults().objectForKey("tokenid");
}
base::Value SessionStore::userType() const {
  return sessionDefaults().objectForKey("usertype");
}
base::Value SessionStore::userName() const {
  return sessionDefaults().objectForKey("username");
}
base::Value SessionStore::nickName() const {
  return sessionDefaults().objectForKey("nickname");
}
base::Value SessionStore::avatar() const {
  return sessionDefaults().objectForKey("avator");
}

void SessionStore::setSignedIn(bool signedIn) {
  sessionDefaults().setBool(signedIn, kIsLogin);
  (void)sessionDefaults().synchronize();
}

bool SessionStore::isSignedIn() const {
  return sessionDefaults().boolForKey(kIsLogin);
}

base::Value SessionStore::cityName() const {
  auto key = perUserKey("mycityname%@");
  // Only a missing user id reads as "". A user who has chosen no city gets a missing value, so
  // callers have to handle both.
  if (!key) { return base::Value(""); }
  return sessionDefaults().objectForKey(*key);
}

base::Value SessionStore::cityId() const {
  auto key = perUserKey("mycityid%@");
  return key ? sessionDefaults().objectForKey(*key) : base::Value();
}

void SessionStore::setCity(const base::Value& cityName, const base::Value& cityId) {
  auto nameKey = perUserKey("mycityname%@");
  auto idKey = perUserKey("mycityid%@");
  if (!nameKey || !idKey) { return; }  // a city chosen before login belongs to no one
  sessionDefaults().setObject(cityName, *nameKey);
  sessionDefaults().setObject(cityId, *idKey);
  (void)sessionDefaults().synchronize();
}

void SessionStore::setEditState(const base::Value& state) {
  auto key = perUserKey("editState%@");
  if (!key) { return; }
  sessionDefaults().setObject(state, *key);
  (void)sessionDefaults().synchronize();
}

base::Value SessionStore::editState() const {
  auto key = perUserKey("editState%@");
  return key ? sessionDefaults().objectForKey(*key) : base::Value();
}
