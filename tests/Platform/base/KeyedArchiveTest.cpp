/*
 * Sends lists of objects through the archive and back, and checks what survives. On the way out
 * each object writes its fields into a Coder; on the way in, unarchiveList yields one coder per
 * object, from which the object is rebuilt. The tests keep three states of a field apart: absent,
 * null and an empty text. Bytes that are not a valid archive give an empty list, so a caller
 * cannot tell them from an archived empty list.
 */
#include "Platform/base/KeyedArchive.hpp"

#include "Platform/base/TaskEnvironment.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using base::Coder;
using base::Value;

// Shaped like the app's ApplyEntity: plain fields, encodeWithCoder and a
// coder-based initialiser that leaves absent fields unset.
struct Apply {
  // Optional fields let a value that was never set differ from an empty text or a zero.
  std::optional<std::string> applicantUsername;
  std::optional<std::string> applicantNick;
  std::optional<long long> style;

  void encodeWithCoder(Coder& coder) const {
    // An unset field writes no key at all, and that absence is what leaves it unset on decoding.
    // The key must match the one in initWithCoder.
    if (applicantUsername) { coder.encodeObject(*applicantUsername, "applicantUsername"); }
    if (applicantNick) { coder.encodeObject(*applicantNick, "applicantNick"); }
    if (style) { coder.encodeObject(*style, "style"); }
  }
  static Apply initWithCoder(const Coder& coder) {
    Apply apply;
    // Testing for a missing value first matters: reading the text straight away would set the
    // field even when the key was absent.
    if (Value v = coder.decodeObjectForKey("applicantUsername"); !v.isMissing()) { apply.applicantUsername = v.text(); }
    if (Value v = coder.decodeObjectForKey("applicantNick"); !v.isMissing()) { apply.applicantNick = v.text(); }
    if (Value v = coder.decodeObjectForKey("style"); !v.isMissing()) { apply.style = v.integerValue(); }
    return apply;
  }
};

std::vector<Apply> decode(std::string_view bytes) {
  std::vector<Apply> out;
  // Any list that cannot be decoded passes through here as zero coders, so the loop body does not
  // run.
  for (const auto& coder : base::unarchiveList(bytes)) { out.push_back(Apply::initWithCoder(coder)); }
  return out;
}

class KeyedArchiveTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
};

TEST_F(KeyedArchiveTest, ListRoundTripsInOrderAndMissingKeysStayUnset) {
  // Bob has no nickname, while Alice's style of 0 is a set value and is encoded.
  std::vector<Apply> list = {{"alice", "Alice", 0}, {"bob", std::nullopt, 1}};
  auto decoded = decode(base::archiveList(list));
  ASSERT_EQ(decoded.size(), 2u);
  EXPECT_EQ(decoded[0].applicantUsername, "alice");
  EXPECT_EQ(decoded[0].applicantNick, "Alice");
  EXPECT_EQ(decoded[1].applicantUsername, "bob");
  EXPECT_FALSE(decoded[1].applicantNick);  // never encoded: left unset
  EXPECT_EQ(decoded[1].style, 1);
}

TEST_F(KeyedArchiveTest, ArchivesListsOfSharedObjects) {
  // Lists of pointers are archived through the same call as lists of plain objects and decode into
  // plain ones.
  std::vector<std::shared_ptr<Apply>> list = {std::make_shared<Apply>(Apply{"carol", "", 2})};
  auto decoded = decode(base::archiveList(list));
  ASSERT_EQ(decoded.size(), 1u);
  EXPECT_EQ(decoded[0].applicantNick, "");  // an empty text is a value, unlike an absent one
}

TEST_F(KeyedArchiveTest, CoderTellsNullFromAbsent) {
  Coder coder;
  // An explicit null is stored with its key, whereas the default-made value below counts as
  // missing and leaves no key behind.
  coder.encodeObject(Value::null(), "groupId");
  coder.encodeObject(Value(), "nothing");
  auto decoded = base::unarchiveList(base::archiveCoders({coder}));
  ASSERT_EQ(decoded.size(), 1u);
  EXPECT_TRUE(decoded[0].containsValueForKey("groupId"));
  EXPECT_TRUE(decoded[0].decodeObjectForKey("groupId").isNull());
  EXPECT_FALSE(decoded[0].containsValueForKey("nothing"));
  EXPECT_TRUE(decoded[0].decodeObjectForKey("nothing").isMissing());
}

TEST_F(KeyedArchiveTest, EmptyListIsAnArchiveToo) {
  std::string bytes = base::archiveList(std::vector<Apply>{});
  // Compares the exact text, so a change of key order, spacing or version number shows up here.
  EXPECT_EQ(bytes, R"({"objects":[],"version":1})");
  EXPECT_TRUE(base::unarchiveList(bytes).empty());
}

TEST_F(KeyedArchiveTest, UndecodableBytesGiveAnEmptyList) {
  // Nothing is salvaged from a partly valid archive: the list with one good object and one text
  // comes back empty, not with a single element. The second case gives its length because it
  // starts with a zero byte.
  const std::string cases[] = {
      "",
      std::string("\x00\x01\x02\xff", 4),
      "bplist00",                                     // the original's binary archives are not read
      R"({"objects":[{"a":1}]})",                     // no version
      R"({"version":2,"objects":[{"a":1}]})",         // a later version
      R"({"version":1,"objects":{"a":1}})",           // objects not a list
      R"({"version":1,"objects":[{"a":1},"text"]})",  // an element that is no object
      R"({"version":1,"objects":[{"a":1})",           // cut short
  };
  for (const auto& bytes : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_TRUE(base::unarchiveList(bytes).empty());
  }
}

}  // namespace
