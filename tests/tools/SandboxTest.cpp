#include <httplib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/crypto/Md5.hpp"
#include "Platform/net/FormEncoding.hpp"
#include "tools/sandbox/Server.hpp"

namespace {

using nlohmann::json;
using Fields = std::map<std::string, std::string>;

constexpr const char* kToken = "sandbox-token-9002";  // the fixtures' standing session of 13800000002
constexpr const char* kUser = "9002";  // no city yet: binding one succeeds once

std::string upperMd5(const std::string& text) {
  std::string hex = crypto::md5Hex(text);
  for (char& c : hex) { c = static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
  return hex;
}

class SandboxTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("sandbox-test-" + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    sandbox::Server::Options options;
    options.database = dir_ / "sandbox.sqlite";
    options.fixtures = VRQ_SANDBOX_FIXTURES;
    options.log = [this](const std::string& line) {
      std::lock_guard lock(logMutex_);
      log_.push_back(line);
    };
    auto started = sandbox::Server::start(options);
    ASSERT_TRUE(started.ok()) << started.error().text;
    server_ = std::move(started.value());
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
  }
  void TearDown() override {
    client_.reset();
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // POSTs the fields (plus the common ones the app adds) and answers the parsed envelope.
  json post(const std::string& api, Fields fields, bool session = false) {
    fields.emplace("os", "ios");
    fields.emplace("version", "7.000000");
    fields.emplace("clientType", "0");
    if (session) {
      fields.emplace("userid", kUser);
      fields.emplace("tokenid", kToken);
    }
    net::FormFields form;
    for (auto& [k, v] : fields) { form.push_back({k, v}); }
    return postBody(api, net::formEncode(form));
  }
  json postBody(const std::string& api, const std::string& body) {
    auto res = client_->Post(("/velotrix-web" + api).c_str(), body, "application/x-www-form-urlencoded");
    if (!res) { return json{{"transport", "failed"}}; }
    EXPECT_EQ(res->status, 200) << api;
    json reply = json::parse(res->body, nullptr, false);
    EXPECT_FALSE(reply.is_discarded()) << res->body;
    EXPECT_TRUE(reply.contains("status") && reply.contains("msg") && reply.contains("data")) << res->body;
    return reply;
  }
  size_t logLines() {
    std::lock_guard lock(logMutex_);
    return log_.size();
  }
  std::string lastLog() {
    std::lock_guard lock(logMutex_);
    return log_.empty() ? "" : log_.back();
  }

  std::filesystem::path dir_;
  std::unique_ptr<sandbox::Server> server_;
  std::unique_ptr<httplib::Client> client_;
  std::mutex logMutex_;
  std::vector<std::string> log_;
};

// Every implemented operation with a valid request, the field to send with a wrong
// type ("" when it has none) and whether it needs the session.
struct OperationCase {
  const char* api;
  Fields valid;
  const char* typed;  // a field that must be a number or an id
  bool session;
};

const std::vector<OperationCase>& operations() {
  static const auto* cases = new std::vector<OperationCase>{
      {"/commons/home/Home.quenx?behavior=getCityList", {}, "", false},
      {"/commons/home/Home.quenx?behavior=uploadCity", {{"cityid", "2"}}, "cityid", true},
      {"/commons/home/Home.quenx?behavior=downCity", {}, "", true},
      {"/commons/home/Home.quenx?behavior=getAdsColumn", {}, "", false},
      {"/commons/home/Home.quenx?behavior=getAdsPhoto", {{"type", "0"}}, "type", false},
      {"/commons/home/Home.quenx?behavior=updateLocation", {{"latitude", "31.23"}, {"longtitude", "121.47"}},
       "latitude", true},
      {"/commons/home/Home.quenx?behavior=getUserAndDis",
       {{"latitude", "31.23"}, {"longtitude", "121.47"}, {"reqtype", "3"}, {"brandid", "0"}, {"usertype", "1"}},
       "usertype", false},
      {"/commons/home/Home.quenx?behavior=getCarMateInfo", {{"memberid", "5007"}}, "memberid", false},
      {"/commons/home/Home.quenx?behavior=getBrandList", {}, "", false},
      {"/commons/product/Merchant.quenx?behavior=informationAudit", {}, "", true},
      {"/common/other/Home.quenx?behavior=getmerchantlist",
       {{"latitude", "31.23"}, {"longtitude", "121.47"}, {"chooseid", "3"}, {"brandtype", "0"}, {"startid", "0"},
        {"offset", "10"}},
       "startid", false},
      {"/common/other/Home.quenx?behavior=nearfrilist",
       {{"latitude", "31.23"}, {"longtitude", "121.47"}, {"chooseid", "3"}, {"brandtype", "0"}, {"startid", "0"},
        {"offset", "10"}},
       "offset", false},
      {"/common/userlist/UserListService.quenx?behavior=nearmerchantlist",
       {{"chooseid", "3"}, {"brandtype", "0"}, {"startid", "0"}, {"offset", "10"}}, "chooseid", true},
      {"/common/userlist/UserListService.quenx?behavior=nearfrilist",
       {{"chooseid", "3"}, {"brandtype", "0"}, {"startid", "0"}, {"offset", "10"}}, "brandtype", true},
      {"/commons/login/ClientLogin.quenx?behavior=login",
       {{"username", "13800000002"}, {"password", upperMd5("123456")}}, "", false},
      {"/commons/login/ClientLogin.quenx?behavior=logout", {}, "", false},
  };
  return *cases;
}

TEST_F(SandboxTest, EveryOperationAnswersAValidRequest) {
  for (const auto& op : operations()) {
    SCOPED_TRACE(op.api);
    json reply = post(op.api, op.valid, op.session);
    EXPECT_EQ(reply["status"], 1) << reply.dump();
  }
}

TEST_F(SandboxTest, EveryOperationRejectsBadFieldsCleanlyAndLogsThem) {
  for (const auto& op : operations()) {
    SCOPED_TRACE(op.api);
    // Each field missing in turn.
    for (const auto& [name, value] : op.valid) {
      Fields fields = op.valid;
      fields.erase(name);
      size_t before = logLines();
      json reply = post(op.api, fields, op.session);
      EXPECT_NE(reply["status"], 1) << name;
      EXPECT_NE(reply["msg"].get<std::string>().find(name), std::string::npos) << reply.dump();
      EXPECT_GT(logLines(), before);
      EXPECT_NE(lastLog().find(name), std::string::npos) << lastLog();
    }
    // A wrong type.
    if (*op.typed) {
      Fields fields = op.valid;
      fields[op.typed] = "abc";
      json reply = post(op.api, fields, op.session);
      EXPECT_EQ(reply["status"], 0) << op.typed;
      EXPECT_NE(reply["msg"].get<std::string>().find(op.typed), std::string::npos) << reply.dump();
    }
    // An oversized value: in each own field, and in a common one every request carries.
    Fields common = op.valid;
    common["os"] = std::string(10000, 'x');
    EXPECT_EQ(post(op.api, common, op.session)["status"], 0);
    for (const auto& [name, value] : op.valid) {
      Fields fields = op.valid;
      fields[name] = std::string(5000, '7');
      json reply = post(op.api, fields, op.session);
      EXPECT_EQ(reply["status"], 0) << name << " " << reply.dump();
    }
    // A bad token: −899 where the session is needed; the open ones answer anyway.
    Fields withBadToken = op.valid;
    withBadToken["userid"] = kUser;
    withBadToken["tokenid"] = "not-a-token";
    json reply = post(op.api, withBadToken);
    EXPECT_EQ(reply["status"], op.session ? -899 : 1) << reply.dump();
  }
}

TEST_F(SandboxTest, MalformedRequestsAnswerTheEnvelope) {
  struct Case {
    const char* what;
    std::string api;
    std::string body;
  };
  const Case cases[] = {
      {"unknown operation", "/commons/home/Home.quenx?behavior=nothing", ""},
      {"unknown path", "/nowhere", ""},
      {"field twice", "/commons/home/Home.quenx?behavior=getAdsPhoto", "type=0&type=1"},
      {"invalid UTF-8", "/commons/home/Home.quenx?behavior=getCarMateInfo", "memberid=%ff%fe"},
      {"broken escapes", "/commons/home/Home.quenx?behavior=getAdsPhoto", "type=%zz&%%%="},
      {"number out of range", "/commons/home/Home.quenx?behavior=getAdsPhoto", "type=99999999999999999999999"},
      {"latitude off the globe", "/commons/home/Home.quenx?behavior=getUserAndDis",
       "latitude=91&longtitude=0&reqtype=0&brandid=0&usertype=1"},
      {"body over the limit", "/commons/home/Home.quenx?behavior=getAdsPhoto", "type=0&x=" + std::string(2 << 20, 'a')},
      {"not a finite number", "/commons/home/Home.quenx?behavior=getUserAndDis",
       "latitude=nan&longtitude=0&reqtype=0&brandid=0&usertype=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    json reply = postBody(c.api, c.body);
    EXPECT_EQ(reply["status"], 0) << reply.dump();
    EXPECT_FALSE(reply["msg"].get<std::string>().empty());
  }
  auto get = client_->Get("/velotrix-web/commons/home/Home.quenx?behavior=getCityList");
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 200);
  EXPECT_EQ(json::parse(get->body)["status"], 0);
}

TEST_F(SandboxTest, LoginIssuesATokenThatOpensTheSession) {
  json wrong = post("/commons/login/ClientLogin.quenx?behavior=login",
                    {{"username", "13800000001"}, {"password", upperMd5("654321")}});
  EXPECT_EQ(wrong["status"], -1);
  json login = post("/commons/login/ClientLogin.quenx?behavior=login",
                    {{"username", "13800000001"}, {"password", upperMd5("123456")}});
  ASSERT_EQ(login["status"], 1) << login.dump();
  std::string token = login["data"]["tokenid"];
  EXPECT_EQ(login["data"]["userid"], "9001");
  EXPECT_EQ(token.size(), 32u);
  Fields fields{{"userid", "9001"}, {"tokenid", token}};
  json city = post("/commons/home/Home.quenx?behavior=downCity", fields);
  EXPECT_EQ(city["status"], 1);
  EXPECT_EQ(city["data"]["cityname"], "上海");
  // Another user's id with this token is no session.
  EXPECT_EQ(post("/commons/home/Home.quenx?behavior=downCity", {{"userid", "9002"}, {"tokenid", token}})["status"],
            -899);
  EXPECT_EQ(post("/commons/login/ClientLogin.quenx?behavior=logout", fields)["status"], 1);
  EXPECT_EQ(post("/commons/home/Home.quenx?behavior=downCity", fields)["status"], -899);
}

TEST_F(SandboxTest, ARegisteredCityIsBoundOnce) {
  Fields newUser{{"userid", "9002"}, {"tokenid", "sandbox-token-9002"}};
  json none = post("/commons/home/Home.quenx?behavior=downCity", newUser);
  EXPECT_EQ(none["status"], 1);
  EXPECT_EQ(none["data"], "");
  Fields bind = newUser;
  bind["cityid"] = "3";
  EXPECT_EQ(post("/commons/home/Home.quenx?behavior=uploadCity", bind)["status"], 1);
  EXPECT_EQ(post("/commons/home/Home.quenx?behavior=downCity", newUser)["data"]["cityname"], "广州");
  bind["cityid"] = "4";
  EXPECT_EQ(post("/commons/home/Home.quenx?behavior=uploadCity", bind)["status"], 0);
  bind["cityid"] = "999";
  EXPECT_EQ(post("/commons/home/Home.quenx?behavior=uploadCity", bind)["status"], 0);
}

TEST_F(SandboxTest, TheMerchantReviewIsApprovedForDealersOnly) {
  const std::string api = "/commons/product/Merchant.quenx?behavior=informationAudit";
  EXPECT_EQ(post(api, {{"userid", "9003"}, {"tokenid", "sandbox-token-9003"}})["data"], "1");
  EXPECT_EQ(post(api, {{"userid", "9001"}, {"tokenid", "sandbox-token-9001"}})["data"], "0");
  EXPECT_EQ(post(api, {})["status"], -899);
}

TEST_F(SandboxTest, NearbyListsAreAroundThePositionNearestFirst) {
  Fields shanghai{{"latitude", "31.2304"}, {"longtitude", "121.4737"}, {"reqtype", "3"}, {"brandid", "0"},
                  {"usertype", "1"}};
  json dealers = post("/commons/home/Home.quenx?behavior=getUserAndDis", shanghai);
  ASSERT_GE(dealers["data"].size(), 4u);
  for (auto& row : dealers["data"]) {
    EXPECT_NE(row["disshopname"].get<std::string>().find("上海"), std::string::npos) << row.dump();
    EXPECT_TRUE(row["usertype"] == 2 || row["usertype"] == 3);
  }
  shanghai["usertype"] = "0";
  json mates = post("/commons/home/Home.quenx?behavior=getUserAndDis", shanghai);
  ASSERT_FALSE(mates["data"].empty());
  EXPECT_EQ(mates["data"][0]["usertype"], 1);
  // Far from every fixture: an empty list, not a failure.
  json ocean = post("/commons/home/Home.quenx?behavior=getUserAndDis",
                    {{"latitude", "0"}, {"longtitude", "-150"}, {"reqtype", "3"}, {"brandid", "0"}, {"usertype", "1"}});
  EXPECT_EQ(ocean["status"], 1);
  EXPECT_TRUE(ocean["data"].empty());
}

TEST_F(SandboxTest, PagingReturnsEveryRowOnce) {
  for (const char* api : {"/common/other/Home.quenx?behavior=getmerchantlist",
                          "/common/other/Home.quenx?behavior=nearfrilist"}) {
    SCOPED_TRACE(api);
    Fields fields{{"latitude", "31.2304"}, {"longtitude", "121.4737"}, {"chooseid", "3"}, {"brandtype", "0"},
                  {"startid", "0"}, {"offset", "50"}};
    json whole = post(api, fields)["data"];
    ASSERT_GE(whole.size(), 4u);
    std::vector<json> paged;
    for (int held = 0;;) {
      fields["startid"] = std::to_string(held);
      fields["offset"] = "3";
      json page = post(api, fields)["data"];
      ASSERT_LE(page.size(), 3u);
      if (page.empty()) { break; }
      for (auto& row : page) { paged.push_back(row); }
      held += static_cast<int>(page.size());
    }
    ASSERT_EQ(paged.size(), whole.size());
    std::set<std::string> ids;
    for (size_t i = 0; i < paged.size(); ++i) {
      EXPECT_EQ(paged[i], whole[i]);
      ids.insert(paged[i].contains("distributorid") ? paged[i]["distributorid"] : paged[i]["userid"]);
    }
    EXPECT_EQ(ids.size(), paged.size());
  }
}

}  // namespace
