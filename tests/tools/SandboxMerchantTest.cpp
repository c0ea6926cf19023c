/*
 * Submits a dealer's shop details and checks what the sandbox accepts, refuses and stores. A
 * submission needs pictures first: upload() posts them as multipart data and returns their ids,
 * and form() puts those ids into an otherwise complete set of fields. Tests change that set, send
 * it with post(), and then read the effect back through the audit state and the brand list. Both
 * accounts in use, 9001 and 9003, live in the same database, which lets the tests check that one
 * user's pictures and brands stay apart from the other's.
 */
#include "Platform/net/FormEncoding.hpp"
#include "tests/tools/SandboxFixture.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

constexpr const char* kMerchantFill = "/commons/product/Merchant.quenx?behavior=fillInformation";
constexpr const char* kMerchantAudit = "/commons/product/Merchant.quenx?behavior=informationAudit";
constexpr const char* kMerchantBrands = "/commons/home/Home.quenx?behavior=getBrandList";
// The explicit length 4 takes exactly the four leading bytes; with the 64 letters the picture has
// 68 bytes. upload() labels it image/png and still expects an id.
const std::string kMerchantJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(64, 'j');

/// The sandbox with the standing sessions of member 9001 and dealer 9003.
class SandboxMerchantTest : public sandbox::test::SandboxServerTest {
 protected:
  // Serves the multipart upload, which does not pass through postAs(), and gives the same results.
  // With exceptions off, a body that is not JSON becomes a discarded value, and the expectation
  // prints the body.
  json parse(const httplib::Result& res) {
    if (!res) { return json{{"transport", "failed"}}; }
    json reply = json::parse(res->body, nullptr, false);
    EXPECT_FALSE(reply.is_discarded()) << res->body;
    return reply;
  }
  json post(const std::string& api, std::map<std::string, std::string> fields, const std::string& user = "9001") {
    return postAs(user, api, std::move(fields));
  }
  // Uploads `count` pictures as the user; their ids in order.
  std::vector<std::string> upload(int count, const std::string& user = "9001") {
    httplib::MultipartFormDataItems parts;
    for (int i = 0; i < count; ++i) {
      parts.push_back({"imgName" + std::to_string(i), kMerchantJpeg, "fileName" + std::to_string(i), "image/png"});
    }
    // The session travels in the URL here, because the body holds nothing but the picture parts.
    const std::string target = "/velotrix-web/commons/other/UploadImage.quenx?behavior=uploadimage&userid=" + user +
                               "&tokenid=sandbox-token-" + user;
    const json reply = parse(client_->Post(target.c_str(), parts));
    std::vector<std::string> ids;
    for (const auto& each : reply["data"]) { ids.push_back(each["id"]); }
    EXPECT_EQ(ids.size(), static_cast<size_t>(count)) << reply.dump();
    return ids;
  }
  // A complete submission of 9001 with two shop photos and a licence.
  std::map<std::string, std::string> form() {
    // Each call uploads three new pictures, so the licence is never one of the shop photos, which
    // the server would refuse. "operaterange" and "shopimageurl" are JSON texts inside plain form
    // fields; an empty "mantancetype" is acceptable as long as another list names a brand.
    auto ids = upload(3);
    return {{"distributorname", "路骁汽车服务"},
            {"names", "王师傅"},
            {"phone", "13800000001"},
            {"cityid", "2"},
            {"address", "浦东新区张江路1号"},
            {"descripts", "专营大众、奥迪"},
            {"operaterange", R"({"batch":["5","1"],"insurancetype":["5","1"],"mantancetype":[]})"},
            {"shopimageurl", json::array({ids[0], ids[1]}).dump()},
            {"licenseiurl", ids[2]}};
  }
  // "seleted" of each brand id that reads "1".
  std::vector<std::string> chosenBrands(const std::string& user) {
    // Keeps the order in which the server lists the brands, which is not that of their ids: a test
    // below expects 5 before 1.
    std::vector<std::string> chosen;
    const json reply = post(kMerchantBrands, {}, user);
    for (const auto& brand : reply["data"]) {
      if (brand["seleted"] == "1") { chosen.push_back(brand["brandid"]); }
    }
    return chosen;
  }
};

TEST_F(SandboxMerchantTest, ASubmissionAwaitsReviewAndMarksItsBrands) {
  // The audit state reads "0" while nothing has been submitted and "2" once a submission is
  // waiting.
  EXPECT_EQ(post(kMerchantAudit, {})["data"], "0");
  EXPECT_TRUE(chosenBrands("9001").empty());  // a fresh merchant: every brand "0"
  // The dealer has brand 1 from the start, which makes him the control for the check at the end
  // that others are not touched.
  EXPECT_EQ(chosenBrands("9003"), std::vector<std::string>{"1"});

  auto fields = form();
  json reply = post(kMerchantFill, fields);
  ASSERT_EQ(reply["status"], 1) << reply.dump();
  EXPECT_EQ(post(kMerchantAudit, {})["data"], "2");
  EXPECT_EQ(chosenBrands("9001"), (std::vector<std::string>{"5", "1"}));  // 奥迪 before 大众

  // A new submission replaces the last one.
  fields["operaterange"] = R"({"batch":["6"],"insurancetype":[],"mantancetype":["6"]})";
  ASSERT_EQ(post(kMerchantFill, fields)["status"], 1);
  EXPECT_EQ(chosenBrands("9001"), std::vector<std::string>{"6"});
  EXPECT_EQ(chosenBrands("9003"), std::vector<std::string>{"1"});  // others keep theirs
}

struct MerchantBadCase {
  const char* field;
  const char* value;  // nullptr: the field is left out
  const char* msg;    // a part of the reply's "msg"
};

// Repeats a whole piece, so a multi-byte character stays intact. The limits count characters, not
// bytes: 30 times 店 is 90 bytes in UTF-8 and must still pass a limit of 30.
std::string merchantRepeat(const char* piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) { text += piece; }
  return text;
}

TEST_F(SandboxMerchantTest, EveryFieldIsChecked) {
  // A picture that exists but belongs to 9003, to tell ownership apart from mere existence.
  const auto others = upload(1, "9003");
  // Each text is one character over its limit. They are named variables because the table keeps
  // only their c_str() pointers, so they must live as long as it does.
  const std::string name31 = merchantRepeat("店", 31), person21 = merchantRepeat("王", 21);
  const std::string address61 = merchantRepeat("路", 61), intro501 = merchantRepeat("介", 501);
  // Each row spoils one field of a good form. In "operaterange" the three lists must all be
  // present, with no further key and no brand twice in a list; an insurance brand must also be
  // among those of "batch" or the request is refused, as with "1","5" against "1" alone it is
  // still refused here. The number 18446744073709551615 is the largest unsigned 64-bit value and
  // must come back unchanged in the message, not wrapped to a negative one.
  const MerchantBadCase cases[] = {
      {"distributorname", name31.c_str(), "商铺名称最多 30 个字"},
      {"names", person21.c_str(), "负责人姓名最多 20 个字"},
      {"address", address61.c_str(), "商铺地址最多 60 个字"},
      {"descripts", intro501.c_str(), "店铺简介最多 500 个字"},
      {"distributorname", "", "商铺名称不能为空"},
      {"names", nullptr, "请求不完整"},
      {"phone", "", "联系电话不能为空"},
      {"phone", "abc", "请输入正确的联系电话"},
      {"phone", "123", "请输入正确的联系电话"},
      {"phone", "1380000000112345678", "请输入正确的联系电话"},
      {"distributorname", "   ", "商铺名称不能为空"},
      {"names", " \n", "负责人姓名不能为空"},
      {"address", "", "商铺地址不能为空"},
      {"descripts", "", "店铺简介不能为空"},
      {"cityid", "999", "城市不存在"},
      {"cityid", "上海", "填写的内容有误"},
      {"operaterange", "[]", "请求有误"},
      {"operaterange", "not json", "请求有误"},
      {"operaterange", R"({"batch":[],"insurancetype":[],"mantancetype":[]})", "至少选择一个"},
      {"operaterange", R"({"batch":["999"],"insurancetype":[],"mantancetype":[]})", "品牌 999 不存在"},
      {"operaterange", R"({"batch":[18446744073709551615],"insurancetype":[],"mantancetype":[]})",
       "品牌 18446744073709551615 不存在"},
      {"operaterange", R"({"batch":["1","1"],"insurancetype":[],"mantancetype":[]})", "请求有误"},
      {"operaterange", R"({"batch":["1","5"],"insurancetype":["1"],"mantancetype":[]})", "请求有误"},
      {"operaterange", R"({"batch":["1"],"insurancetype":[]})", "请求有误"},
      {"operaterange", R"({"batch":["1"],"insurancetype":[],"mantancetype":[],"x":[]})", "请求有误"},
      {"shopimageurl", "[]", "1 到 3 张"},
      {"shopimageurl", "{}", "请求有误"},
      {"shopimageurl", "", "店铺照片有误"},
      {"licenseiurl", "999999", "不存在"},
      {"licenseiurl", others[0].c_str(), "不存在"},  // another user's picture
  };
  for (const auto& c : cases) {
    // A new form for each case, so that the one changed field is the only reason for a refusal.
    auto fields = form();
    // A field left out and an empty field are different cases: without "names" the request is
    // incomplete, while an empty "distributorname" gets the message that the name must not be
    // empty.
    if (c.value) {
      fields[c.field] = c.value;
    } else {
      fields.erase(c.field);
    }
    json reply = post(kMerchantFill, fields);
    EXPECT_EQ(reply["status"], 0) << c.field << " = " << (c.value ? c.value : "(none)");
    EXPECT_NE(reply.value("msg", "").find(c.msg), std::string::npos) << c.field << ": " << reply.dump();
  }

  // These refusals need several pictures or two fields together, which the table cannot express:
  // four shop photos, then a licence that is also the shop photo, then a shop photo of another
  // user.
  auto fields = form();
  const auto four = upload(4);
  fields["shopimageurl"] = json::array({four[0], four[1], four[2], four[3]}).dump();
  EXPECT_NE(post(kMerchantFill, fields).value("msg", "").find("1 到 3 张"), std::string::npos);
  fields["shopimageurl"] = json::array({four[0]}).dump();
  fields["licenseiurl"] = four[0];
  EXPECT_NE(post(kMerchantFill, fields).value("msg", "").find("不能与商铺照片相同"), std::string::npos);
  fields["shopimageurl"] = json::array({others[0]}).dump();
  // The licence becomes an own picture that differs from the shop photo, so only the foreign photo
  // can be the cause.
  fields["licenseiurl"] = four[1];
  EXPECT_NE(post(kMerchantFill, fields).value("msg", "").find("不存在"), std::string::npos);

  EXPECT_EQ(post(kMerchantAudit, {})["data"], "0");  // nothing was stored

  // The longest texts pass.
  fields = form();
  // Exactly at the limits of 30, 20, 60 and 500 characters, the counterpart of the texts one
  // longer that were refused above.
  fields["distributorname"] = merchantRepeat("店", 30);
  fields["names"] = merchantRepeat("王", 20);
  fields["address"] = merchantRepeat("路", 60);
  fields["descripts"] = merchantRepeat("介", 500);
  EXPECT_EQ(post(kMerchantFill, fields)["status"], 1);

  // A landline as people write it is a contact phone too.
  for (const char* phone : {"021-58881234", "(021)5888 1234", "+86 138 0000 0001"}) {
    // Hyphens, brackets, spaces and a leading plus are accepted. These numbers have 11, 11 and 13
    // digits, whereas 3 and 19 digits are refused above.
    fields = form();
    fields["phone"] = phone;
    EXPECT_EQ(post(kMerchantFill, fields)["status"], 1) << phone;
  }
}

}  // namespace
