#pragma once

#include "Platform/base/KeyedArchive.hpp"
#include "Platform/base/Value.hpp"

/// One pending request as the request store keeps it: texts and the style number, each
/// unset (missing) until given. In the request list an entry is the dictionary of its
/// coding keys (toValue), so the list can be shared by reference.
struct ApplyEntity {
  base::Value applicantUsername;  // the applicant's (or inviter's) chat user name
  base::Value applicantNick;      // never set by the app
  base::Value reason;
  base::Value receiverUsername;  // the signed-in chat user that received the request
  base::Value receiverNick;      // never set by the app
  base::Value style;             // an ApplyStyle number
  base::Value groupId;           // "" for friend requests
  base::Value groupSubject;      // "" for friend requests
  base::Value avatar;            // coded as "avator"; "" when the request brought none
  base::Value nickName;          // coded as "nickname"

  // Every set field under its coding key, in the order above; unset ones are left out.
  void encodeWithCoder(base::Coder& coder) const;
  // A plain record that reads every key; a missing key leaves its field unset.
  static ApplyEntity initWithCoder(const base::Coder& coder);

  // The dictionary of the coding keys (a new one), and back.
  base::Value toValue() const;
  static ApplyEntity fromValue(const base::Value& fields);

  bool operator==(const ApplyEntity&) const = default;
};
