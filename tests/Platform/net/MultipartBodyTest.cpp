/*
 * Checks how fields and file parts become request bodies: the multipart encoding with its escaping
 * and boundary, and the form and multipart posts that FormRequestBuilder makes. Since the boundary
 * differs between bodies, the multipart post is decoded by ScriptedTransport and compared as parts
 * rather than as fixed text.
 */
#include "Platform/net/MultipartBody.hpp"

#include "Platform/net/FormRequestBuilder.hpp"
#include "tests/support/ScriptedTransport.hpp"

#include <gtest/gtest.h>

namespace net {
namespace {

TEST(MultipartBodyTest, QuotesAndLineBreaksInNamesCannotForgeHeaders) {
  MultipartBody body;
  body.appendFilePart("x", "a\"b", "evil\"\r\nContent-Type: text/html\r\n\r\n.png", "image/png");
  auto encoded = body.encode();
  // A quote becomes %22, CR %0D and LF %0A, so a"b is sent as a%22b and neither the quoted value
  // nor the header line ends early.
  EXPECT_NE(encoded.body.find("name=\"a%22b\"; filename=\"evil%22%0D%0AContent-Type: text/html%0D%0A%0D%0A.png\""),
            std::string::npos)
      << encoded.body;
  // The words text/html remain inside the filename; only a real line break after them would make
  // them a header.
  EXPECT_EQ(encoded.body.find("Content-Type: text/html\r\n"), std::string::npos);
}

TEST(MultipartBodyTest, EachBodyHasItsOwnBoundary) {
  EXPECT_NE(MultipartBody().encode().contentType, MultipartBody().encode().contentType);
}

TEST(FormRequestBuilderTest, BuildsFormAndMultipartPostsWithTheDefaultTimeOut) {
  auto form = FormRequestBuilder::formRequest("http://h/a", {{"k", "v w"}});
  EXPECT_EQ(form.method, "POST");
  EXPECT_EQ(form.contentType(), "application/x-www-form-urlencoded; charset=utf-8");
  EXPECT_EQ(form.body, "k=v%20w");
  EXPECT_EQ(form.timeoutSeconds, kRequestTimeoutSeconds);

  // A null callback adds no file parts, so the single field is all that is decoded below.
  auto multipart = FormRequestBuilder::multipartRequest("http://h/a", {{"k", "v"}}, nullptr);
  EXPECT_EQ(multipart.timeoutSeconds, kRequestTimeoutSeconds);
  EXPECT_EQ(test::ScriptedTransport::multipartParts(multipart), (std::vector<MultipartBody::Part>{{"k", "", "", "v"}}));
}

TEST(FormRequestBuilderTest, DictionaryValuesGoAsTheirText) {
  auto params =
      base::Value::dictionary({{"page", 2}, {"price", 4.5}, {"name", "车"}, {"ids", base::Value::array({1, 2})}});
  // The fields are expected in key order, not in the order written above, and the array becomes
  // compact JSON text.
  EXPECT_EQ(FormRequestBuilder::fieldsFromDictionary(params),
            (FormFields{{"ids", "[1,2]"}, {"name", "车"}, {"page", "2"}, {"price", "4.5"}}));
  EXPECT_TRUE(FormRequestBuilder::fieldsFromDictionary(base::Value("x")).empty());
}

}  // namespace
}  // namespace net
