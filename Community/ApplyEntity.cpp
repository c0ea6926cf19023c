/*
 * Names a request's fields and their coding keys once, and runs encoding, decoding and both
 * dictionary conversions over that one list, so the four cannot drift apart.
 */
#include "Community/ApplyEntity.hpp"

namespace {

// Each field with its coding key, in the coding order.
template <class Entity, class Visit>
void forEachApplyField(Entity& entity, Visit visit) {
  // Entity is deduced as const when encoding and as mutable when decoding, so one list serves
  // reading and writing.
  visit("applicantUsername", entity.applicantUsername);
  visit("applicantNick", entity.applicantNick);
  visit("reason", entity.reason);
  visit("receiverUsername", entity.receiverUsername);
  visit("receiverNick", entity.receiverNick);
  visit("style", entity.style);
  visit("groupId", entity.groupId);
  visit("groupSubject", entity.groupSubject);
  // The key is spelt unlike the member; changing it would leave the field unset when reading data
  // saved under the old key.
  visit("avator", entity.avatar);
  visit("nickname", entity.nickName);
}

}  // namespace

void ApplyEntity::encodeWithCoder(base::Coder& coder) const {
  forEachApplyField(*this, [&](const char* key, const base::Value& field) { coder.encodeObject(field, key); });
}

ApplyEntity ApplyEntity::initWithCoder(const base::Coder& coder) {
  ApplyEntity entity;
  forEachApplyField(entity, [&](const char* key, base::Value& field) { field = coder.decodeObjectForKey(key); });
  return entity;
}

base::Value ApplyEntity::toValue() const {
  base::Coder coder;
  encodeWithCoder(coder);
  return coder.fields().deepCopy();
}

ApplyEntity ApplyEntity::fromValue(const base::Value& fields) {
  ApplyEntity entity;
  forEachApplyField(entity, [&](const char* key, base::Value& field) { field = fields[key]; });
  return entity;
}
