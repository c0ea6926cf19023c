/*
 * Checks a key-value store that holds its values in memory and saves them to one JSON file under
 * the home directory. Setters change memory and leave a flush on the main run loop;
 * env_.runUntilIdle runs that flush, while synchronize writes at once and reports success.
 * relaunch() then drops the instance and loads the file again, so its values show what reached the
 * disk. Other tests write the file by hand or make a save stop before its rename, to see how
 * loading and saving cope.
 */
#include "Platform/base/UserDefaults.hpp"

#include "Platform/base/Files.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "tests/Platform/base/TempHome.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using base::Files;
using base::UserDefaults;
using base::Value;

class UserDefaultsTest : public testing::Test {
 protected:
  // A relaunch: the unsaved state is dropped and a new instance reads the file.
  UserDefaults& relaunch() {
    // Resetting does not flush, so changes not yet written are gone. The tests go on with the
    // returned reference, not with one taken earlier.
    UserDefaults::resetStandardForTesting();
    return UserDefaults::standard();
  }
  // A failed read gives a fixed marker text, so a comparison still works and a failure message
  // stays readable.
  std::string fileText() const { return Files::readFile(UserDefaults::standard().filePath()).valueOr("<none>"); }

  base::test::TaskEnvironment env_;
  // Declared after env_, so the defaults are reset and the temp directory removed while the
  // environment is still there.
  base::test::TempHome home_;
};

TEST_F(UserDefaultsTest, ValuesSurviveARelaunch) {
  auto& defaults = UserDefaults::standard();
  EXPECT_EQ(defaults.filePath().parent_path(), home_.dir() / "Library" / "Preferences");
  defaults.setObject("42", "userid");
  defaults.setBool(true, "islogin");
  defaults.setInteger(-899, "status");
  defaults.setDouble(31.25, "mylatitude");
  defaults.setObject(Value::dictionary({{"room1", "subject"}}), "OnceJoinedChatrooms_u1");
  ASSERT_TRUE(defaults.synchronize());

  auto& again = relaunch();
  EXPECT_EQ(again.stringForKey("userid"), "42");
  EXPECT_EQ(again.integerForKey("userid"), 42);  // texts read by the Value rules
  EXPECT_TRUE(again.boolForKey("islogin"));
  // The type survives the file too: a stored bool does not come back as the number 1.
  EXPECT_TRUE(again.objectForKey("islogin").isBool());
  EXPECT_EQ(again.integerForKey("status"), -899);
  EXPECT_EQ(again.stringForKey("status"), "-899");
  EXPECT_DOUBLE_EQ(again.doubleForKey("mylatitude"), 31.25);
  EXPECT_EQ(again.objectForKey("OnceJoinedChatrooms_u1")["room1"].text(), "subject");
  // An absent key gives no text at all, but the integer read below falls back to 0, so only
  // containsKey or objectForKey can tell a stored 0 from nothing.
  EXPECT_FALSE(again.stringForKey("absent"));
  EXPECT_EQ(again.integerForKey("absent"), 0);
}

TEST_F(UserDefaultsTest, SettersCoalesceIntoOneFlushOnTheRunLoop) {
  auto& defaults = UserDefaults::standard();
  for (int i = 0; i < 100; ++i) { defaults.setInteger(i, "key" + std::to_string(i)); }
  EXPECT_FALSE(Files::exists(defaults.filePath()));  // nothing written inside the setters
  // The first setter posts the flush and the other 99 join it, so one task is pending, not 100.
  EXPECT_EQ(base::RunLoop::main().pendingCount(), 1u);

  env_.runUntilIdle();
  EXPECT_EQ(relaunch().integerForKey("key99"), 99);
}

TEST_F(UserDefaultsTest, UnsavedChangesAreLostOnlyWithoutAFlush) {
  UserDefaults::standard().setObject("kept", "a");
  env_.runUntilIdle();
  // The flush is posted but the loop does not run again before the relaunch, so this change exists
  // only in memory.
  UserDefaults::standard().setObject("lost", "b");  // the process dies before its flush
  auto& again = relaunch();
  EXPECT_EQ(again.stringForKey("a"), "kept");
  EXPECT_FALSE(again.containsKey("b"));
}

TEST_F(UserDefaultsTest, NullOrMissingRemovesTheKey) {
  auto& defaults = UserDefaults::standard();
  defaults.setObject("u", "userid");
  defaults.setObject("t", "tokenid");
  defaults.setObject("n", "nickname");
  defaults.setObject(Value::null(), "userid");
  defaults.setObject(Value(), "tokenid");
  EXPECT_FALSE(defaults.containsKey("userid"));
  EXPECT_FALSE(defaults.containsKey("tokenid"));
  defaults.removeObjectForKey("nickname");
  ASSERT_TRUE(defaults.synchronize());
  // Searches the raw text, so a key left behind with a null value would be caught as well.
  EXPECT_EQ(fileText().find("userid"), std::string::npos);
  EXPECT_TRUE(relaunch().objectForKey("nickname").isMissing());
}

TEST_F(UserDefaultsTest, StoredCollectionsAreCopies) {
  auto& defaults = UserDefaults::standard();
  // Copies of a Value dictionary share their contents, so the store has to copy deeply both when
  // it takes a value and when it hands one out. Without the first, r2 would show up below; without
  // the second, r3 would.
  Value rooms = Value::dictionary({{"r1", "one"}});
  defaults.setObject(rooms, "rooms");
  rooms.set("r2", "two");  // the caller's dictionary, not the stored one
  Value read = defaults.objectForKey("rooms");
  read.set("r3", "three");
  EXPECT_EQ(defaults.objectForKey("rooms"), Value::dictionary({{"r1", "one"}}));
}

TEST_F(UserDefaultsTest, BytesRoundTripThroughTheFile) {
  // All 256 byte values, including zero and bytes that are not valid UTF-8, which a JSON text
  // could not hold as they are.
  std::string bytes;
  for (int i = 0; i < 256; ++i) { bytes += static_cast<char>(i); }
  // The sizes 256, 0, 1 and 2 cover the ways base64 can end: 256 is 85 groups of three plus one
  // byte, 1 and 2 leave short groups, and 0 must come back as empty data rather than as absent.
  for (const std::string& data : {bytes, std::string(), std::string("a"), std::string("ab")}) {
    SCOPED_TRACE(data.size());
    UserDefaults::standard().setData(data, "U");
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    auto& again = relaunch();
    EXPECT_EQ(again.dataForKey("U"), data);
    EXPECT_TRUE(again.objectForKey("U").isMissing());  // bytes are not a value
  }
  // A value set under the same key replaces the bytes, so one key never holds both.
  UserDefaults::standard().setObject("text", "U");
  EXPECT_FALSE(UserDefaults::standard().dataForKey("U"));
}

TEST_F(UserDefaultsTest, CorruptOrForeignFileReadsAsEmptyDefaults) {
  // In order: JSON cut off midway, bytes that are not UTF-8, a list at the top level, another
  // version number, a data entry that is not base64, and an empty file.
  const std::string cases[] = {"{\"version\":1,\"values\":{\"a\":",
                               "\xff\xfe garbage",
                               "[1,2,3]",
                               "{\"version\":2,\"values\":{}}",
                               "{\"version\":1,\"values\":{},\"data\":{\"k\":\"not base64!\"}}",
                               ""};
  auto file = UserDefaults::standard().filePath();
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(Files::writeAtomically(file, text).ok());
    auto& defaults = relaunch();
    EXPECT_FALSE(defaults.containsKey("a"));
    defaults.setObject("fresh", "a");  // and the file is usable again
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(relaunch().stringForKey("a"), "fresh");
  }
}

TEST_F(UserDefaultsTest, WriteInterruptedBeforeRenameLeavesTheOldContent) {
  UserDefaults::standard().setObject("old", "nickname");
  ASSERT_TRUE(UserDefaults::standard().synchronize());
  std::string before = fileText();

  // From here a save writes its temp file but stops before renaming it, so the real file is never
  // touched.
  Files::setFailBeforeRenameForTesting(true);
  UserDefaults::standard().setObject("new", "nickname");
  EXPECT_FALSE(UserDefaults::standard().synchronize());
  EXPECT_EQ(fileText(), before);
  // The relaunch also drops the unsaved "new", so the save further down starts from "old".
  EXPECT_EQ(relaunch().stringForKey("nickname"), "old");  // the left-over temp file is ignored

  Files::setFailBeforeRenameForTesting(false);
  UserDefaults::standard().setObject("newer", "nickname");
  ASSERT_TRUE(UserDefaults::standard().synchronize());
  EXPECT_EQ(relaunch().stringForKey("nickname"), "newer");
}

TEST_F(UserDefaultsTest, TempFilesOfAKilledWriteAreRemovedOnTheNextLoad) {
  auto file = UserDefaults::standard().filePath();
  Files::setFailBeforeRenameForTesting(true);  // killed between the temp file and the rename
  UserDefaults::standard().setObject("new", "nickname");
  EXPECT_FALSE(UserDefaults::standard().synchronize());
  // Switched off before the next write, because writeAtomically goes through the same step and
  // would fail too.
  Files::setFailBeforeRenameForTesting(false);
  auto others = file.parent_path() / "other.json";
  // Shaped like a temp file of other.json, so a cleanup that matched only on the .tmp- part would
  // wrongly delete it.
  auto othersTemp = file.parent_path() / ".other.json.tmp-abcdef";
  ASSERT_TRUE(Files::writeAtomically(othersTemp, "not ours").ok());

  auto leftOver = [&] {
    int n = 0;
    for (const auto& entry : Files::enumerate(file.parent_path())) {
      // The comparison adds 1 for each name that starts with a dot, the defaults file's own name
      // and .tmp-, and 0 for the rest.
      n += entry.relativePath.string().starts_with("." + file.filename().string() + ".tmp-");
    }
    return n;
  };
  EXPECT_EQ(leftOver(), 1);
  relaunch();
  EXPECT_EQ(leftOver(), 0);
  EXPECT_TRUE(Files::exists(othersTemp));  // another file's temp files are left alone
  // The load must not complete another file's write by renaming its temp file either.
  EXPECT_FALSE(Files::exists(others));
}

TEST_F(UserDefaultsTest, FileIsCompactAndPrettyFilesWrittenBeforeStillLoad) {
  auto& defaults = UserDefaults::standard();
  defaults.setObject(Value::dictionary({{"city", "上海"}, {"ids", Value::array({1, 2})}}), "prefs");
  ASSERT_TRUE(defaults.synchronize());
  EXPECT_EQ(fileText().find('\n'), std::string::npos) << fileText();

  // Indented by hand, with data ahead of values and the version last, so loading may depend
  // neither on layout nor on key order. AAE= is base64 for the two bytes 0 and 1.
  ASSERT_TRUE(Files::writeAtomically(defaults.filePath(), R"({
  "data": {
    "blob": "AAE="
  },
  "values": {
    "prefs": {
      "city": "上海",
      "ids": [
        1,
        2
      ]
    }
  },
  "version": 1
})")
                  .ok());
  auto& again = relaunch();
  EXPECT_EQ(again.objectForKey("prefs"), Value::dictionary({{"city", "上海"}, {"ids", Value::array({1, 2})}}));
  EXPECT_EQ(again.integerForKey("prefs"), 0);
  // The length is given because the literal would otherwise end at its first zero byte.
  EXPECT_EQ(again.dataForKey("blob"), std::string("\0\1", 2));
}

TEST_F(UserDefaultsTest, FailedFlushStaysUnsavedAndIsRetried) {
  auto& defaults = UserDefaults::standard();
  Files::setFailBeforeRenameForTesting(true);
  defaults.setObject("v", "k");
  env_.runUntilIdle();  // the posted flush fails
  Files::setFailBeforeRenameForTesting(false);
  // True alone could also mean there was nothing to write; the relaunch below shows that the value
  // reached the file.
  EXPECT_TRUE(defaults.synchronize());  // still unsaved, so written now
  EXPECT_EQ(relaunch().stringForKey("k"), "v");
}

}  // namespace
