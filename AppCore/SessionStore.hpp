#pragma once

#include "Platform/base/Value.hpp"

/// The signed-in user as the user defaults keep it: the session record, the signed-in
/// flag and the values kept per user. Nothing is cached: every call reads or writes the
/// standard user defaults, so the store holds no state of its own. Main thread only.
class SessionStore {
 public:
  // The one store of the app.
  static SessionStore& current();

  // Stores the session record: "userid", "avator", "tokenid", "usertype", "username",
  // "nickname" in that order, then synchronizes. A missing or null value removes its key.
  void setRecord(const base::Value& uid, const base::Value& avatar, const base::Value& tokenId,
                 const base::Value& userType, const base::Value& userName, const base::Value& nickName);
  // The six keys with their stored values, read now. A key with nothing stored is
  // left out (a login always stores all six).
  base::Value record() const;
  // The stored value, or missing.
  base::Value userId() const;
  base::Value token() const;
  base::Value userType() const;
  base::Value userName() const;
  base::Value nickName() const;
  base::Value avatar() const;

  // "islogin"; NO when absent.
  void setSignedIn(bool signedIn);
  bool isSignedIn() const;

  // Per-user values live under keys that hold the user id ("mycityname%@"). With no
  // user id stored the setters write nothing, the city name reads "" and the others
  // read missing.
  base::Value cityName() const;
  base::Value cityId() const;
  void setCity(const base::Value& cityName, const base::Value& cityId);
  void setEditState(const base::Value& state);
  base::Value editState() const;

 private:
  SessionStore() = default;
};
