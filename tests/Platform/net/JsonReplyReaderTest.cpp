/*
 * Feeds hand-built HTTP replies to JsonReplyReader::read and checks which become a value and which
 * an error. One parameterized test runs over a table of ReplyCase rows and compares the error code
 * alone; a separate test looks inside an accepted value. No transport is involved, as each
 * UrlResponse is built in place from a status, a content type and a body.
 */
#include "Platform/net/JsonReplyReader.hpp"

#include "Platform/net/Transport.hpp"

#include <gtest/gtest.h>

namespace net {
namespace {

struct ReplyCase {
  const char* what;
  UrlResponse response;
  // The test branches on this value, so a row that expects a rejection needs a nonzero code.
  int code;  // 0: accepted
};

class JsonReplyReaderTest : public testing::TestWithParam<ReplyCase> {};

TEST_P(JsonReplyReaderTest, AcceptsOnlySuccessfulJsonReplies) {
  auto result = JsonReplyReader::read(GetParam().response);
  if (GetParam().code == 0) {
    ASSERT_TRUE(result.ok()) << result.error().text;
  } else {
    // ASSERT ends the test here on a mismatch, so the next line reads error() only from a failed
    // result.
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, GetParam().code) << result.error().text;
  }
}

// Statuses 200, 201 and 299 pass while 199, 304 and 500 fail, which pins both ends of the 2xx
// range. Each rejected row is wrong in one respect only: the bad statuses, for instance, come with
// a valid type and body.
INSTANTIATE_TEST_SUITE_P(
    Replies, JsonReplyReaderTest,
    testing::Values(ReplyCase{"json", {200, "application/json", R"({"status":1})"}, 0},
                    ReplyCase{"charset and case", {200, " Application/JSON ; charset=UTF-8", "[1]"}, 0},
                    ReplyCase{"text/json", {201, "text/json", "{}"}, 0},
                    ReplyCase{"text/javascript", {299, "text/javascript", R"({"a":null})"}, 0},
                    ReplyCase{"bare value", {200, "application/json", "null"}, 0},
                    ReplyCase{"500", {500, "application/json", "{}"}, kReplyBadStatus},
                    ReplyCase{"304", {304, "application/json", "{}"}, kReplyBadStatus},
                    ReplyCase{"199", {199, "application/json", "{}"}, kReplyBadStatus},
                    ReplyCase{"html", {200, "text/html", "<html></html>"}, kReplyBadContentType},
                    ReplyCase{"json-ish type", {200, "application/jsonp", "{}"}, kReplyBadContentType},
                    ReplyCase{"no type", {200, "", "{}"}, kReplyBadContentType},
                    ReplyCase{"truncated", {200, "application/json", R"({"status":)"}, kReplyNotJson},
                    ReplyCase{"blank", {200, "application/json", " \n"}, kReplyNotJson},
                    ReplyCase{"broken utf-8", {200, "application/json", "\"\xff\""}, kReplyNotJson}),
    [](const testing::TestParamInfo<ReplyCase>& info) {
      // GoogleTest takes only letters, digits and underscores here and needs unique names:
      // "text/json" becomes "text_json", so two labels must differ in more than punctuation.
      std::string name;
      for (char c : std::string(info.param.what)) { name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_'; }
      return name;
    });

TEST(JsonReplyReaderValueTest, KeepsIntegersAndTexts) {
  auto result = JsonReplyReader::read({200, "application/json", R"({"status":"1","data":[{"id":7}]})"});
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value()["status"].text(), "1");
  EXPECT_TRUE(result.value()["data"].at(0)["id"].isInteger());
}

}  // namespace
}  // namespace net
