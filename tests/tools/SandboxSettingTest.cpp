/*
 * Tests the settings operations of the sandbox over HTTP: picture upload, choosing an avatar or
 * background, feedback and logout. SetUp logs user 9001 in and keeps the token, which post adds to
 * the form body and upload puts in the query. An uploaded picture comes back as a relative
 * address, which is then handed to the modify operation and read back through the profile.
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

constexpr const char* kSettingUpload = "/commons/other/UploadImage.quenx?behavior=uploadimage";
constexpr const char* kSettingModify = "/commons/other/Setting.quenx?behavior=modifyBgAndAvator";
constexpr const char* kSettingFeedback = "/commons/other/Setting.quenx?behavior=feedback";
constexpr const char* kSettingProfile = "/commons/home/Home.quenx?behavior=getCarMateInfo";
// A tiny JPEG and PNG: what the first bytes say is all the sandbox checks.
const std::string kSettingJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(64, 'j');
const std::string kSettingPng = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(64, 'p');

/// The sandbox with user 9001 logged in for real (a session logout can end).
class SandboxSettingTest : public sandbox::test::SandboxServerTest {
 protected:
  void SetUp() override {
    // The base fixture goes first: the login below already needs client_.
    SandboxServerTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so it has to be checked
    // here before going on.
    if (HasFatalFailure()) { return; }
    // Sent without a session, because token_ is still empty and this reply supplies it.
    json login = post("/commons/login/ClientLogin.quenx?behavior=login",
                      {{"username", "13800000001"}, {"password", sandbox::test::appDigest("123456")}},
                      /*session=*/false);
    ASSERT_EQ(login["status"], 1) << login.dump();
    token_ = login["data"]["tokenid"];
  }

  // A lost connection becomes an object without "status", so a check on the status fails in the
  // ordinary way instead of reading an empty result.
  json parse(const httplib::Result& res) {
    if (!res) { return json{{"transport", "failed"}}; }
    json reply = json::parse(res->body, nullptr, false);
    EXPECT_FALSE(reply.is_discarded()) << res->body;
    return reply;
  }
  json post(const std::string& api, std::map<std::string, std::string> fields, bool session = true) {
    // emplace keeps what the caller already set, here and for the session fields below.
    fields.emplace("os", "ios");
    if (session) {
      fields.emplace("userid", "9001");
      fields.emplace("tokenid", token_);
    }
    net::FormFields form;
    for (auto& [k, v] : fields) { form.push_back({k, v}); }
    return parse(
        client_->Post(("/velotrix-web" + api).c_str(), net::formEncode(form), "application/x-www-form-urlencoded"));
  }
  // The app's upload: the session in the query, the parts in the body.
  json upload(const httplib::MultipartFormDataItems& parts, const std::string& token) {
    // The body is multipart and holds only the parts, so the session has to travel in the query.
    const std::string target = std::string("/velotrix-web") + kSettingUpload + "&userid=9001&tokenid=" + token;
    return parse(client_->Post(target.c_str(), parts));
  }
  // The index builds both names, imgName0 and fileName0 for the first part. The declared type is
  // image/png even for JPEG bytes, so the image/jpeg expected on fetching cannot come from it.
  static httplib::MultipartFormData part(const std::string& bytes, int index = 0) {
    return {"imgName" + std::to_string(index), bytes, "fileName" + std::to_string(index), "image/png"};
  }

  std::string token_;
};

TEST_F(SandboxSettingTest, AnUploadedPictureIsServedAtItsUrlAndBecomesTheAvatarOrTheBackground) {
  json uploaded = upload({part(kSettingJpeg), part(kSettingPng, 1)}, token_);
  ASSERT_EQ(uploaded["status"], 1) << uploaded.dump();
  ASSERT_EQ(uploaded["data"].size(), 2u);
  const std::string jpegUrl = uploaded["data"][0]["url"];
  const std::string pngUrl = uploaded["data"][1]["url"];
  EXPECT_FALSE(uploaded["data"][0]["id"].get<std::string>().empty());
  // rfind with position 0 matches only at the start, so this is a prefix test: the address is
  // relative.
  EXPECT_EQ(jpegUrl.rfind("upload/", 0), 0u);

  auto fetched = client_->Get(("/velotrix-web/" + jpegUrl).c_str());
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->status, 200);
  EXPECT_EQ(fetched->body, kSettingJpeg);
  EXPECT_EQ(fetched->get_header_value("Content-Type"), "image/jpeg");

  // Type 0 sets the avatar and type 1 the background. The request takes the relative address; the
  // profile answers it as an absolute one under baseUrl().
  ASSERT_EQ(post(kSettingModify, {{"imgurl", jpegUrl}, {"type", "0"}})["status"], 1);
  ASSERT_EQ(post(kSettingModify, {{"imgurl", pngUrl}, {"type", "1"}})["status"], 1);
  json profile = post(kSettingProfile, {{"memberid", "9001"}});
  ASSERT_EQ(profile["status"], 1) << profile.dump();
  EXPECT_EQ(profile["data"]["avator"], server_->baseUrl() + "/" + jpegUrl);
  EXPECT_EQ(profile["data"]["bgurl"], server_->baseUrl() + "/" + pngUrl);
}

TEST_F(SandboxSettingTest, UploadsAreRefusedWithoutASessionPartsOrPictures) {
  EXPECT_EQ(upload({part(kSettingJpeg)}, "not-a-token")["status"], -899);
  EXPECT_EQ(upload({{"note", "hello", "", ""}}, token_)["status"], 0);  // a form field, no picture
  json notPicture = upload({part("just some text")}, token_);
  EXPECT_EQ(notPicture["status"], 0);
  EXPECT_EQ(notPicture["msg"], "所选文件不是图片");
  // A single part named imgName3, with no imgName0 before it, is not accepted as a picture.
  EXPECT_EQ(upload({part(kSettingJpeg, 3)}, token_)["status"], 0);  // numbered from 0
  EXPECT_EQ(client_->Get("/velotrix-web/upload/9001/none.jpg")->body.find("\xFF\xD8"), std::string::npos);
}

TEST_F(SandboxSettingTest, OnlyTheUsersOwnUploadCanBeItsPicture) {
  json uploaded = upload({part(kSettingJpeg)}, token_);
  ASSERT_EQ(uploaded["status"], 1);
  const std::string url = uploaded["data"][0]["url"];
  // In turn: a path under another user's id, a type other than 0 and 1, no picture, and no
  // session.
  EXPECT_EQ(post(kSettingModify, {{"imgurl", "upload/9002/elsewhere.jpg"}, {"type", "0"}})["status"], 0);
  EXPECT_EQ(post(kSettingModify, {{"imgurl", url}, {"type", "2"}})["status"], 0);
  EXPECT_EQ(post(kSettingModify, {{"type", "0"}})["status"], 0);
  EXPECT_EQ(post(kSettingModify, {{"imgurl", url}, {"type", "0"}}, /*session=*/false)["status"], -899);
  // Someone else's session cannot take this user's picture.
  json other =
      post(kSettingModify, {{"imgurl", url}, {"type", "0"}, {"userid", "9002"}, {"tokenid", "sandbox-token-9002"}},
           /*session=*/false);
  // The session of 9002 is valid, so the answer is 0 and not -899: the refusal is about the
  // picture's owner.
  EXPECT_EQ(other["status"], 0);
}

// Only a missing or empty text counts as empty; blanks and a line break pass. A text of 2001
// characters is too long.
TEST_F(SandboxSettingTest, FeedbackIsStoredAsSentAndRefusedEmpty) {
  EXPECT_EQ(post(kSettingFeedback, {{"feedbackcontent", "  \n "}})["status"], 1);  // spaces only pass
  EXPECT_EQ(post(kSettingFeedback, {{"feedbackcontent", "希望增加违章查询"}})["status"], 1);
  json empty = post(kSettingFeedback, {{"feedbackcontent", ""}});
  EXPECT_EQ(empty["status"], 0);
  EXPECT_EQ(empty["msg"], "反馈内容不能为空");
  EXPECT_EQ(post(kSettingFeedback, {})["status"], 0);
  EXPECT_EQ(post(kSettingFeedback, {{"feedbackcontent", std::string(2001, 'x')}})["status"], 0);
  EXPECT_EQ(post(kSettingFeedback, {{"feedbackcontent", "x"}}, /*session=*/false)["status"], -899);
}

TEST_F(SandboxSettingTest, LogoutEndsTheToken) {
  EXPECT_EQ(post(kSettingFeedback, {{"feedbackcontent", "before"}})["status"], 1);
  EXPECT_EQ(post("/commons/login/ClientLogin.quenx?behavior=logout", {})["status"], 1);
  // token_ is still sent, so the -899 shows that logout ended it on the server. The upload below
  // checks the same for a session passed in the query.
  EXPECT_EQ(post(kSettingFeedback, {{"feedbackcontent", "after"}})["status"], -899);
  EXPECT_EQ(upload({part(kSettingJpeg)}, token_)["status"], -899);
}

}  // namespace
