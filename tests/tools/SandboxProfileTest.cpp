/*
 * Drives the sandbox server over HTTP through the life of an account that signs in by openid:
 * first registration, binding a phone number with a code, then changing the password and the
 * nickname. A social login keeps the returned userid and tokenid in the fixture, and withSession
 * merges that pair into a request, so a test logs in before it makes a session request. Changes
 * are checked from outside, by logging in again, socially or with number and digest, and reading
 * what comes back.
 */
#include "Platform/crypto/Md5.hpp"
#include "Platform/net/FormEncoding.hpp"
#include "tests/tools/SandboxFixture.hpp"
#include "tools/sandbox/Server.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

using nlohmann::json;

constexpr const char* kProfileThirdLogin = "/common/unvalidate/UnvalidateService.quenx?behavior=thirdLogin";
constexpr const char* kProfileThirdReg = "/common/unvalidate/UnvalidateService.quenx?behavior=thirdReg";
constexpr const char* kProfileBindCode = "/common/thirdlogin/Third.quenx?behavior=getBindCode";
constexpr const char* kProfileBind = "/common/thirdlogin/Third.quenx?behavior=bindWithPhone";
constexpr const char* kProfileAlter = "/commons/login/ClientAlter.quenx?behavior=alterpwd";
constexpr const char* kProfileNick = "/common/other/Other.quenx?behavior=modifynickname";
constexpr const char* kProfileLogin = "/commons/login/ClientLogin.quenx?behavior=login";

using sandbox::test::appDigest;
using Fields = std::map<std::string, std::string>;

/// The sandbox's profile operations over real HTTP: the two social fixtures
/// ("sandbox-qq-9101" with a phone, "sandbox-wx-9102" without).
class SandboxProfileTest : public sandbox::test::SandboxServerTest {
 protected:
  // Adds nothing from session_, which is how the tests below get the -899 of a request without a
  // session.
  json post(const std::string& api, std::map<std::string, std::string> fields) {
    return postAs("", api, std::move(fields));
  }
  // The social login's data; "session" then holds its user id and token.
  json socialLogin(const std::string& openId) {
    json reply = post(kProfileThirdLogin, {{"openid", openId}});
    // EXPECT, because gtest's ASSERT macros return without a value and this method has to return
    // json.
    EXPECT_EQ(reply["status"], 1) << reply.dump();
    // Replaces the pair of an earlier login, so withSession acts for the account that logged in
    // last.
    session_ = {{"userid", reply["data"].value("userid", "")}, {"tokenid", reply["data"].value("tokenid", "")}};
    return reply["data"];
  }
  json withSession(const std::string& api, std::map<std::string, std::string> fields) {
    // A map's insert keeps a key that is already there, so a userid or tokenid the caller put in
    // fields wins over the stored one.
    fields.insert(session_.begin(), session_.end());
    return post(api, std::move(fields));
  }
  // Reads the binding code back from the sandbox instead of from an SMS. A lost connection, a body
  // that is no JSON and a number without such a code all give "", which the binding test also
  // reads as "spent".
  std::string code(const std::string& number) {
    auto res = client_->Get(("/sandbox/codes?username=" + number).c_str());
    if (!res) { return ""; }
    // With false as the third argument a bad body yields a discarded value instead of an
    // exception.
    json reply = json::parse(res->body, nullptr, false);
    return reply.is_discarded() ? "" : reply["data"].value("bind", "");
  }
  // Logs in as the app does, sending the digest of the typed password: 1 is success, -1 a wrong
  // account or password.
  int loginStatus(const std::string& account, const std::string& typed) {
    return post(kProfileLogin, {{"username", account}, {"password", appDigest(typed)}})["status"];
  }

  // Empty until the first socialLogin; withSession before that sends no session at all.
  std::map<std::string, std::string> session_;
};

TEST_F(SandboxProfileTest, TheFixturesAnswerThePhoneOrNothingAndAnUnknownOpenIdMinus5) {
  json withPhone = socialLogin("sandbox-qq-9101");
  EXPECT_EQ(withPhone["username"], "13800000101");
  EXPECT_EQ(withPhone["password"], appDigest("123456"));
  json without = socialLogin("sandbox-wx-9102");
  EXPECT_EQ(without["username"], "");
  EXPECT_EQ(without["userid"], "9102");
  // Without a phone there is no password to log in with, whatever digest is sent.
  for (const char* digest : {"00000000000000000000000000000000", "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"}) {
    EXPECT_EQ(post(kProfileLogin, {{"username", "social:sandbox-wx-9102"}, {"password", digest}})["status"], -1);
  }

  json unknown = post(kProfileThirdLogin, {{"openid", "nobody"}});
  EXPECT_EQ(unknown["status"], -5);
  // No openid, or an empty or blank one: refused in words for the user.
  for (const json& openId : {json(), json(""), json("  ")}) {
    // A null entry stands for leaving the field out, so the loop covers three cases: absent, empty
    // and two spaces.
    json reply = post(kProfileThirdLogin, openId.is_null() ? Fields{} : Fields{{"openid", openId.get<std::string>()}});
    EXPECT_EQ(reply["status"], 0) << openId;
    // The text is shown to the user, so it must not contain the protocol's field name.
    EXPECT_EQ(reply["msg"].get<std::string>().find("openid"), std::string::npos) << reply.dump();
    json reg =
        post(kProfileThirdReg, openId.is_null() ? Fields{{"nickname", "x"}}
                                                : Fields{{"openid", openId.get<std::string>()}, {"nickname", "x"}});
    EXPECT_EQ(reg["status"], 0) << openId;
  }
}

// Empty requirementtype and reqbrandid count as not given and pass, while the brand "abc" is
// refused below.
TEST_F(SandboxProfileTest, AFirstRegistrationWithoutRequirementOrBrandThenLogsIn) {
  json reg = post(kProfileThirdReg, {{"openid", "new-open"},
                                     {"nickname", "一个很长很长很长的微信昵称"},
                                     {"requirementtype", ""},
                                     {"reqbrandid", ""}});
  ASSERT_EQ(reg["status"], 1) << reg.dump();
  EXPECT_EQ(post(kProfileThirdReg, {{"openid", "new-open"}, {"nickname", "x"}})["status"], 0);  // once only
  EXPECT_EQ(post(kProfileThirdReg, {{"openid", "bad"}, {"nickname", "x"}, {"reqbrandid", "abc"}})["status"], 0);
  json data = socialLogin("new-open");
  EXPECT_EQ(data["username"], "");
  EXPECT_EQ(data["nickname"], "一个很长很长很长的微");  // cut to ten units

  // A cut never splits a character: an emoji across the tenth unit goes whole.
  ASSERT_EQ(post(kProfileThirdReg, {{"openid", "emoji-open"}, {"nickname", "一二三四五六七八九😀"}})["status"], 1);
  // Nine ideographs take nine UTF-16 units and the emoji two, eleven in all. Cutting at ten would
  // leave half the emoji, so nine characters remain. In the next case eight plus two is exactly
  // ten, and only the last character goes.
  EXPECT_EQ(socialLogin("emoji-open")["nickname"], "一二三四五六七八九");
  ASSERT_EQ(post(kProfileThirdReg, {{"openid", "emoji-fits"}, {"nickname", "一二三四五六七八😀车"}})["status"], 1);
  EXPECT_EQ(socialLogin("emoji-fits")["nickname"], "一二三四五六七八😀");
}

// Starts from the account without a phone. The refusals come first and must leave nothing behind,
// since the same number is bound successfully afterwards.
TEST_F(SandboxProfileTest, BindingTakesTheLoggedCodeAndTheNumberThenLogsInWithThePassword) {
  socialLogin("sandbox-wx-9102");
  // A number another account has is refused; a malformed one too.
  EXPECT_EQ(withSession(kProfileBindCode, {{"username", "13800000001"}})["status"], 0);
  EXPECT_EQ(withSession(kProfileBindCode, {{"username", "1380000"}})["status"], 0);
  EXPECT_EQ(post(kProfileBindCode, {{"username", "13800000555"}})["status"], -899);  // no session

  ASSERT_EQ(withSession(kProfileBindCode, {{"username", "13800000555"}})["status"], 1);
  const std::string sent = code("13800000555");
  ASSERT_EQ(sent.size(), 6u);
  const std::string digest = appDigest("newpass1");
  // A code mistyped too long is a wrong code to the user.
  EXPECT_EQ(
      withSession(kProfileBind, {{"username", "13800000555"}, {"password", digest}, {"valicode", "999999x"}})["msg"],
      "验证码错误或已过期");
  // Here the code is right and only the password is malformed. The refusal must not use the code
  // up: the next request succeeds with the same one.
  EXPECT_EQ(
      withSession(kProfileBind, {{"username", "13800000555"}, {"password", "newpass1"}, {"valicode", sent}})["status"],
      0);  // not a digest
  ASSERT_EQ(
      withSession(kProfileBind, {{"username", "13800000555"}, {"password", digest}, {"valicode", sent}})["status"], 1);
  EXPECT_EQ(code("13800000555"), "");  // a code is good once

  // A new social login shows what was stored: the username was "" before the binding and is now
  // the number.
  json again = socialLogin("sandbox-wx-9102");
  EXPECT_EQ(again["username"], "13800000555");
  EXPECT_EQ(again["password"], digest);
  EXPECT_EQ(again["usernamehx"], "13800000555");  // the app signs in to chat as the bound number
  EXPECT_EQ(loginStatus("13800000555", "newpass1"), 1);
  EXPECT_EQ(loginStatus("13800000555", "newpass2"), -1);
}

TEST_F(SandboxProfileTest, ThePasswordChangeChecksTheOldOneAndTheNicknameItsLength) {
  socialLogin("sandbox-qq-9101");
  // This operation takes both passwords as typed, unlike login, which takes a digest. First the
  // old one is wrong, then the new one is too short with three characters.
  EXPECT_EQ(withSession(kProfileAlter, {{"oldpassword", "654321"}, {"newpassword", "abcdefg"}})["status"], 0);
  EXPECT_EQ(withSession(kProfileAlter, {{"oldpassword", "123456"}, {"newpassword", "abc"}})["status"], 0);
  ASSERT_EQ(withSession(kProfileAlter, {{"oldpassword", "123456"}, {"newpassword", "abcdefg"}})["status"], 1);
  EXPECT_EQ(loginStatus("13800000101", "123456"), -1);
  EXPECT_EQ(loginStatus("13800000101", "abcdefg"), 1);
  // Changed again: the old one is now kept as a digest.
  EXPECT_EQ(withSession(kProfileAlter, {{"oldpassword", "abcdefg"}, {"newpassword", "1234567"}})["status"], 1);

  EXPECT_EQ(withSession(kProfileNick, {{"nickname", ""}})["status"], 0);
  EXPECT_EQ(withSession(kProfileNick, {{"nickname", "一二三四五六七八九十一"}})["status"], 0);
  // Six emoji are only six characters but twelve UTF-16 units, over the limit of ten. Registration
  // cuts a long nickname; this operation refuses it.
  EXPECT_EQ(withSession(kProfileNick, {{"nickname", "😀😀😀😀😀😀"}})["status"], 0);
  // Spaces are neither trimmed nor refused: the login below returns the name exactly as sent.
  ASSERT_EQ(withSession(kProfileNick, {{"nickname", " 新 名 "}})["status"], 1);
  EXPECT_EQ(socialLogin("sandbox-qq-9101")["nickname"], " 新 名 ");
  EXPECT_EQ(post(kProfileNick, {{"nickname", "x"}})["status"], -899);
}

}  // namespace
