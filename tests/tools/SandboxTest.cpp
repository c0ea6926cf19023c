/*
 * Exercises the sandbox's operations over HTTP as the app calls them: form posts answered by an
 * envelope of status, msg and data. One table of valid requests feeds the broad tests, which send
 * it as it is, break it field by field, or collect the addresses in its answers; further tests
 * follow single features such as paging, sessions, registration and password reset. Requests go
 * through post, which adds the common fields, and postBody, which checks the envelope. Log lines
 * are gathered under a mutex so that tests can see what a refusal recorded.
 */
#include "Platform/crypto/Md5.hpp"
#include "Platform/net/FormEncoding.hpp"
#include "tests/tools/DecodedPng.hpp"
#include "tests/tools/SandboxFixture.hpp"
#include "tools/sandbox/Server.hpp"

#include <cairo.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <turbojpeg.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using nlohmann::json;
using Fields = std::map<std::string, std::string>;

constexpr const char* kToken = "sandbox-token-9002";  // the fixtures' standing session of 13800000002
constexpr const char* kUser = "9002";                 // no city yet: binding one succeeds once

using sandbox::test::appDigest;

// Whether a message shows a word of the protocol (a field's name is Latin; users read Chinese).
bool namesAField(const json& msg) {
  // A msg that is no string is dumped as JSON, so letters inside an object or an array are found
  // too.
  const std::string text = msg.is_string() ? msg.get<std::string>() : msg.dump();
  // The cast matters: the bytes of UTF-8 Chinese can be negative as plain char, and isalpha is
  // undefined for such values.
  return std::any_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

class SandboxTest : public sandbox::test::SandboxServerTest {
 protected:
  // Takes the same lock as logLines() and lastLog(), so a line may arrive on another thread than
  // the test's.
  void onLog(const std::string& line) override {
    std::lock_guard lock(logMutex_);
    log_.push_back(line);
  }

  // POSTs the fields (plus the common ones the app adds) and answers the parsed envelope.
  json post(const std::string& api, Fields fields, bool session = false) {
    // emplace keeps a value the caller already set. That lets a test send its own "os" of 10000
    // characters, or a userid and tokenid other than the standing ones.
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
  // Takes the body as raw text, so a test can send what formEncode would not produce. Refusals are
  // held to the same rule as successes: HTTP 200 and an envelope with all three keys; only
  // "status" tells them apart.
  json postBody(const std::string& api, const std::string& body) {
    auto res = client_->Post(("/velotrix-web" + api).c_str(), body, "application/x-www-form-urlencoded");
    // This object has no "status", so the caller's check on it fails.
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

  std::mutex logMutex_;
  // Grows over the whole test; to tie a line to one request, compare logLines() before and after
  // it.
  std::vector<std::string> log_;
};

// Every implemented operation with a valid request, the field to send with a wrong
// type ("" when it has none) and whether it needs the session.
struct OperationCase {
  const char* api;
  // Only the operation's own fields. Each one must be required, because the rejection test removes
  // them in turn and expects a refusal; an optional field does not belong here.
  Fields valid;
  const char* typed;  // a field that must be a number or an id
  // Also decides the answer to a bad token: -899 where true, a normal reply where false.
  bool session;
};

const std::vector<OperationCase>& operations() {
  // Allocated once and not deleted, so no destructor runs at exit while something may still use
  // the table. A new operation added here is picked up by the tests that loop over it. The
  // uploadCity row succeeds once for user 9002, so a test can send the whole table with its
  // sessions only once to the same server.
  static const auto* cases = new std::vector<OperationCase>{
      {"/commons/home/Home.quenx?behavior=getCityList", {}, "", false},
      {"/commons/home/Home.quenx?behavior=uploadCity", {{"cityid", "2"}}, "cityid", true},
      {"/commons/home/Home.quenx?behavior=downCity", {}, "", true},
      {"/commons/home/Home.quenx?behavior=getAdsColumn", {}, "", false},
      {"/commons/home/Home.quenx?behavior=getAdsPhoto", {{"type", "0"}}, "type", false},
      {"/commons/home/Home.quenx?behavior=updateLocation",
       {{"latitude", "31.23"}, {"longtitude", "121.47"}},
       "latitude",
       true},
      {"/commons/home/Home.quenx?behavior=getUserAndDis",
       {{"latitude", "31.23"}, {"longtitude", "121.47"}, {"reqtype", "3"}, {"brandid", "0"}, {"usertype", "1"}},
       "usertype",
       false},
      {"/commons/home/Home.quenx?behavior=getCarMateInfo", {{"memberid", "5007"}}, "memberid", false},
      {"/commons/home/Home.quenx?behavior=getBrandList", {}, "", false},
      {"/commons/product/Merchant.quenx?behavior=informationAudit", {}, "", true},
      {"/common/other/Home.quenx?behavior=getmerchantlist",
       {{"latitude", "31.23"},
        {"longtitude", "121.47"},
        {"chooseid", "3"},
        {"brandtype", "0"},
        {"startid", "0"},
        {"offset", "10"}},
       "startid",
       false},
      {"/common/other/Home.quenx?behavior=nearfrilist",
       {{"latitude", "31.23"},
        {"longtitude", "121.47"},
        {"chooseid", "3"},
        {"brandtype", "0"},
        {"startid", "0"},
        {"offset", "10"}},
       "offset",
       false},
      {"/common/userlist/UserListService.quenx?behavior=nearmerchantlist",
       {{"chooseid", "3"}, {"brandtype", "0"}, {"startid", "0"}, {"offset", "10"}},
       "chooseid",
       true},
      {"/common/userlist/UserListService.quenx?behavior=nearfrilist",
       {{"chooseid", "3"}, {"brandtype", "0"}, {"startid", "0"}, {"offset", "10"}},
       "brandtype",
       true},
      {"/commons/product/Merchant.quenx?behavior=merchantInfo",
       {{"id", "1001"}, {"type", "0"}, {"producttype", "0"}},
       "id",
       false},
      {"/commons/product/Merchant.quenx?behavior=merchantInfoActivity",
       {{"distributorid", "1001"}, {"startid", "0"}, {"offset", "10"}},
       "distributorid",
       false},
      {"/commons/product/ProductList.quenx?behavior=getProductList",
       {{"distributorid", "1001"}, {"cartypeid", "0"}, {"startid", "0"}, {"offset", "10"}, {"type", "0"}},
       "startid",
       false},
      {"/commons/product/ProductList.quenx?behavior=getCarType",
       {{"distributorid", "1001"}, {"type", "0"}},
       "type",
       false},
      {"/commons/product/ProductDetail.quenx?behavior=getVelotrix", {{"distributorid", "1001"}}, "distributorid", true},
      {"/commons/message/ActivityInfo.quenx?behavior=getInfoList",
       {{"startid", "0"}, {"offset", "10"}, {"protype", "3"}, {"brandid", "0"}, {"keyword", ""}},
       "protype",
       false},
      {"/commons/login/ClientLogin.quenx?behavior=login",
       {{"username", "13800000002"}, {"password", appDigest("123456")}},
       "",
       false},
      {"/commons/login/ClientLogin.quenx?behavior=logout", {}, "", false},
      {"/commons/login/ClientRegister.quenx?behavior=getregistercode",
       {{"username", "13900000009"}, {"valicodetype", "1"}},
       "",
       false},
  };
  return *cases;
}

TEST_F(SandboxTest, EveryOperationAnswersAValidRequest) {
  for (const auto& op : operations()) {
    SCOPED_TRACE(op.api);
    // Runs in table order, so uploadCity binds the city before downCity asks for it.
    json reply = post(op.api, op.valid, op.session);
    EXPECT_EQ(reply["status"], 1) << reply.dump();
  }
}

// Breaks each valid request in five ways: a field missing, a wrong type, an oversized common
// field, an oversized own field, and a bad token. The first two also check that the user's message
// stays free of field names while the log names the field.
TEST_F(SandboxTest, EveryOperationRejectsBadFieldsCleanlyAndLogsThem) {
  for (const auto& op : operations()) {
    SCOPED_TRACE(op.api);
    // Each field missing in turn.
    for (const auto& [name, value] : op.valid) {
      Fields fields = op.valid;
      fields.erase(name);
      // Taken before the request, so that growth of the log can be put down to this one.
      size_t before = logLines();
      json reply = post(op.api, fields, op.session);
      // A status other than 1 is enough here; the later cases ask for exactly 0.
      EXPECT_NE(reply["status"], 1) << name;
      // The user reads no field's name; the log names it.
      EXPECT_FALSE(namesAField(reply["msg"])) << reply.dump();
      // Read straight after the reply, so the server has to log a refusal before it answers.
      EXPECT_GT(logLines(), before);
      EXPECT_NE(lastLog().find(name), std::string::npos) << lastLog();
    }
    // A wrong type.
    if (*op.typed) {
      // Operations without such a field have "" here, whose first character is the terminating
      // zero, so the condition skips them.
      Fields fields = op.valid;
      fields[op.typed] = "abc";
      json reply = post(op.api, fields, op.session);
      EXPECT_EQ(reply["status"], 0) << op.typed;
      EXPECT_FALSE(namesAField(reply["msg"])) << reply.dump();
      EXPECT_NE(lastLog().find(op.typed), std::string::npos) << lastLog();
    }
    // An oversized value: in each own field, and in a common one every request carries.
    Fields common = op.valid;
    // post adds its own "os" only when there is none, so this one goes out. It gives even an
    // operation without fields an oversized value.
    common["os"] = std::string(10000, 'x');
    EXPECT_EQ(post(op.api, common, op.session)["status"], 0);
    for (const auto& [name, value] : op.valid) {
      Fields fields = op.valid;
      // All digits, so a numeric field is refused for its size and not for its type.
      fields[name] = std::string(5000, '7');
      json reply = post(op.api, fields, op.session);
      EXPECT_EQ(reply["status"], 0) << name << " " << reply.dump();
    }
    // A bad token: −899 where the session is needed; the open ones answer anyway.
    Fields withBadToken = op.valid;
    // The user id is real and only the token is wrong. post is called without its session flag, so
    // nothing else is added.
    withBadToken["userid"] = kUser;
    withBadToken["tokenid"] = "not-a-token";
    json reply = post(op.api, withBadToken);
    EXPECT_EQ(reply["status"], op.session ? -899 : 1) << reply.dump();
  }
}

// Bodies and paths that no well-behaved client sends still have to get a readable refusal, not a
// dropped connection or a bare error.
TEST_F(SandboxTest, MalformedRequestsAnswerTheEnvelope) {
  struct Case {
    const char* what;
    std::string api;
    std::string body;
  };
  // The bodies are written out by hand: a map cannot hold one name twice, and encoding would turn
  // the broken escapes into valid ones. The long body carries 2 << 20 = 2097152 letters after a
  // valid "type=0", so its size is what is wrong. Latitude 91 is one degree past the pole.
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
    // postBody expects HTTP 200, so a POST to an unknown path gets the envelope as well. A GET of
    // an unknown path is a 404 page instead.
    json reply = postBody(c.api, c.body);
    EXPECT_EQ(reply["status"], 0) << reply.dump();
    EXPECT_FALSE(reply["msg"].get<std::string>().empty());
  }
  // An operation asked with GET answers status 0 although its name is valid and it needs no
  // fields.
  auto get = client_->Get("/velotrix-web/commons/home/Home.quenx?behavior=getCityList");
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 200);
  EXPECT_EQ(json::parse(get->body)["status"], 0);
}

// Follows one token from issue to end: a wrong password gives -1 and the right one a token, which
// works with its own user id only and stops working at logout.
TEST_F(SandboxTest, LoginIssuesATokenThatOpensTheSession) {
  json wrong = post("/commons/login/ClientLogin.quenx?behavior=login",
                    {{"username", "13800000001"}, {"password", appDigest("654321")}});
  EXPECT_EQ(wrong["status"], -1);
  json login = post("/commons/login/ClientLogin.quenx?behavior=login",
                    {{"username", "13800000001"}, {"password", appDigest("123456")}});
  ASSERT_EQ(login["status"], 1) << login.dump();
  std::string token = login["data"]["tokenid"];
  EXPECT_EQ(login["data"]["userid"], "9001");
  EXPECT_EQ(token.size(), 32u);
  Fields fields{{"userid", "9001"}, {"tokenid", token}};
  json city = post("/commons/home/Home.quenx?behavior=downCity", fields);
  EXPECT_EQ(city["status"], 1);
  // Shows that the session leads to the right user: 9001 has a city in the fixtures, while 9002
  // starts without one.
  EXPECT_EQ(city["data"]["cityname"], "上海");
  // Another user's id with this token is no session.
  EXPECT_EQ(post("/commons/home/Home.quenx?behavior=downCity", {{"userid", "9002"}, {"tokenid", token}})["status"],
            -899);
  EXPECT_EQ(post("/commons/login/ClientLogin.quenx?behavior=logout", fields)["status"], 1);
  // The same fields that were answered with a city above.
  EXPECT_EQ(post("/commons/home/Home.quenx?behavior=downCity", fields)["status"], -899);
}

TEST_F(SandboxTest, ARegisteredCityIsBoundOnce) {
  Fields newUser{{"userid", "9002"}, {"tokenid", "sandbox-token-9002"}};
  json none = post("/commons/home/Home.quenx?behavior=downCity", newUser);
  EXPECT_EQ(none["status"], 1);
  // With no city bound, data is an empty string and not an object, while status is still 1.
  EXPECT_EQ(none["data"], "");
  Fields bind = newUser;
  bind["cityid"] = "3";
  EXPECT_EQ(post("/commons/home/Home.quenx?behavior=uploadCity", bind)["status"], 1);
  EXPECT_EQ(post("/commons/home/Home.quenx?behavior=downCity", newUser)["data"]["cityname"], "广州");
  bind["cityid"] = "4";
  // City 4 is refused because city 3 is already bound; the binding is not overwritten.
  EXPECT_EQ(post("/commons/home/Home.quenx?behavior=uploadCity", bind)["status"], 0);
  bind["cityid"] = "999";
  EXPECT_EQ(post("/commons/home/Home.quenx?behavior=uploadCity", bind)["status"], 0);
}

// The answer is the string "1" for user 9003 and "0" for 9001, both with status 1, so data alone
// carries the result. Without a session it is -899.
TEST_F(SandboxTest, TheMerchantReviewIsApprovedForDealersOnly) {
  const std::string api = "/commons/product/Merchant.quenx?behavior=informationAudit";
  EXPECT_EQ(post(api, {{"userid", "9003"}, {"tokenid", "sandbox-token-9003"}})["data"], "1");
  EXPECT_EQ(post(api, {{"userid", "9001"}, {"tokenid", "sandbox-token-9001"}})["data"], "0");
  EXPECT_EQ(post(api, {})["status"], -899);
}

TEST_F(SandboxTest, NearbyListsAreAroundThePositionNearestFirst) {
  Fields shanghai{
      {"latitude", "31.2304"}, {"longtitude", "121.4737"}, {"reqtype", "3"}, {"brandid", "0"}, {"usertype", "1"}};
  json dealers = post("/commons/home/Home.quenx?behavior=getUserAndDis", shanghai);
  // Asserted before the loop, which would pass without checking anything on an empty list.
  ASSERT_GE(dealers["data"].size(), 4u);
  for (auto& row : dealers["data"]) {
    EXPECT_NE(row["disshopname"].get<std::string>().find("上海"), std::string::npos) << row.dump();
    // The request and the rows use usertype differently. Asking with "1" returns dealers, whose
    // rows say 2 or 3; asking with "0" below returns car mates, whose rows say 1.
    EXPECT_TRUE(row["usertype"] == 2 || row["usertype"] == 3);
  }
  shanghai["usertype"] = "0";
  json mates = post("/commons/home/Home.quenx?behavior=getUserAndDis", shanghai);
  ASSERT_FALSE(mates["data"].empty());
  EXPECT_EQ(mates["data"][0]["usertype"], 1);
  // Far from every fixture: an empty list, not a failure.
  json ocean = post("/commons/home/Home.quenx?behavior=getUserAndDis",
                    {{"latitude", "0"}, {"longtitude", "-150"}, {"reqtype", "3"}, {"brandid", "0"}, {"usertype", "1"}});
  // Finding nobody is a success with an empty array, so the status alone does not tell whether
  // there are rows.
  EXPECT_EQ(ocean["status"], 1);
  EXPECT_TRUE(ocean["data"].empty());
}

// A car mate signed in does not find himself among the car mates near him.
TEST_F(SandboxTest, NearbyMatesLeaveOutTheMemberWhoAsks) {
  json login = post("/commons/login/ClientLogin.quenx?behavior=login",
                    {{"username", "13661825006"}, {"password", appDigest("123456")}});
  ASSERT_EQ(login["status"], 1) << login.dump();
  ASSERT_EQ(login["data"]["userid"], "5006");
  // Kept apart from the request fields, so the same request can go out once without and once with
  // it.
  const Fields session{{"userid", "5006"}, {"tokenid", login["data"]["tokenid"].get<std::string>()}};
  // Collects into a set, so the comparison below is about who is listed and not in what order.
  auto ids = [](const json& rows) {
    std::set<std::string> found;
    for (const auto& row : rows) { found.insert(row["userid"].get<std::string>()); }
    return found;
  };
  for (const auto& [api, own] :
       std::vector<std::pair<std::string, Fields>>{{"/commons/home/Home.quenx?behavior=getUserAndDis",
                                                    {{"latitude", "31.2304"},
                                                     {"longtitude", "121.4737"},
                                                     {"reqtype", "3"},
                                                     {"brandid", "0"},
                                                     {"usertype", "0"}}},
                                                   {"/common/other/Home.quenx?behavior=nearfrilist",
                                                    {{"latitude", "31.2304"},
                                                     {"longtitude", "121.4737"},
                                                     {"chooseid", "3"},
                                                     {"brandtype", "0"},
                                                     {"startid", "0"},
                                                     {"offset", "50"}}}}) {
    SCOPED_TRACE(api);
    json anyone = post(api, own);
    ASSERT_EQ(anyone["status"], 1) << anyone.dump();
    // Without this the test would prove nothing: the member has to be in the list before his
    // absence means something.
    EXPECT_TRUE(ids(anyone["data"]).count("5006"));  // others see him
    Fields asked = own;
    asked.insert(session.begin(), session.end());
    json himself = post(api, asked);
    ASSERT_EQ(himself["status"], 1) << himself.dump();
    std::set<std::string> others = ids(anyone["data"]);
    others.erase("5006");
    // Exactly one row may be missing. If anyone sees 5006, A and B, he himself must see A and B:
    // losing A as well would fail, and so would still showing 5006.
    EXPECT_EQ(ids(himself["data"]), others);
  }
}

// Reads each list whole and then in pages of three, and expects the same rows in the same order.
// The whole list is asked with an offset of 50, so offset is a page size here, not a position.
TEST_F(SandboxTest, PagingReturnsEveryRowOnce) {
  for (const char* api :
       {"/common/other/Home.quenx?behavior=getmerchantlist", "/common/other/Home.quenx?behavior=nearfrilist"}) {
    SCOPED_TRACE(api);
    Fields fields{{"latitude", "31.2304"}, {"longtitude", "121.4737"}, {"chooseid", "3"},
                  {"brandtype", "0"},      {"startid", "0"},           {"offset", "50"}};
    json whole = post(api, fields)["data"];
    ASSERT_GE(whole.size(), 4u);
    std::vector<json> paged;
    // startid is the number of rows already held. With seven rows the requests start at 0, 3, 6
    // and 7, and the empty page at 7 ends the loop.
    for (int held = 0;;) {
      fields["startid"] = std::to_string(held);
      fields["offset"] = "3";
      json page = post(api, fields)["data"];
      ASSERT_LE(page.size(), 3u);
      if (page.empty()) { break; }
      for (auto& row : page) { paged.push_back(row); }
      held += static_cast<int>(page.size());
    }
    // ASSERT, because the loop below indexes whole with the positions of paged.
    ASSERT_EQ(paged.size(), whole.size());
    std::set<std::string> ids;
    for (size_t i = 0; i < paged.size(); ++i) {
      EXPECT_EQ(paged[i], whole[i]);
      // Dealer rows carry a distributorid and car mate rows do not, so the row itself tells which
      // id to collect.
      ids.insert(paged[i].contains("distributorid") ? paged[i]["distributorid"] : paged[i]["userid"]);
    }
    // A set drops duplicates, so equal sizes mean that no row came twice.
    EXPECT_EQ(ids.size(), paged.size());
  }
}

// --- The dealer area ------------------------------------------------------------------

TEST_F(SandboxTest, ADealersNewsPagesByRowCountTenTenThree) {
  const std::string api = "/commons/product/Merchant.quenx?behavior=merchantInfoActivity";
  std::vector<size_t> sizes;
  // Dealer 1001 has 23 news rows: starts 0 and 10 give full pages, 20 gives the last three, and
  // 23, just past the end, gives an empty page with status 1.
  for (const char* start : {"0", "10", "20", "23"}) {
    json reply = post(api, {{"distributorid", "1001"}, {"startid", start}, {"offset", "10"}});
    ASSERT_EQ(reply["status"], 1) << reply.dump();
    sizes.push_back(reply["data"].size());
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{10, 10, 3, 0}));
  json first = post(api, {{"distributorid", "1001"}, {"startid", "0"}, {"offset", "10"}})["data"];
  EXPECT_EQ(first[0]["istop"], "1");
  // The key is left out, not sent empty, when a row has no page to open.
  EXPECT_FALSE(first[4].contains("jumpurl"));  // a notice without a page
  EXPECT_TRUE(first[0].contains("jumpurl"));
  // Newest first, a day apart, none dated after the last day of the fixtures' other records.
  EXPECT_EQ(first[0]["createtime"], "2026-12-12 10:00:00");
  EXPECT_EQ(first[1]["createtime"], "2026-12-11 10:00:00");
  json last = post(api, {{"distributorid", "1001"}, {"startid", "20"}, {"offset", "10"}})["data"];
  ASSERT_EQ(last.size(), 3u);
  // The rows step back a day at a time. last[2] is row 20 + 2 = 22 counted from 0, and 22 days
  // before 12 December is 20 November.
  EXPECT_EQ(last[2]["createtime"], "2026-11-20 10:00:00");
  EXPECT_EQ(first[0]["content"], "新车到店，欢迎品鉴。联系刘经理，电话010-23857685。");
}

TEST_F(SandboxTest, AProductListPagesAfterTheLastProductAndFiltersByCarType) {
  const std::string api = "/commons/product/ProductList.quenx?behavior=getProductList";
  json cars =
      post(api, {{"distributorid", "1001"}, {"cartypeid", "0"}, {"startid", "0"}, {"offset", "1"}, {"type", "0"}});
  // An offset of 1 cuts the list after its first row, so that the next request has something to
  // continue from.
  ASSERT_EQ(cars["data"].size(), 1u);
  // A row's parameters are the car's own configuration, as its parameter page lists it.
  json configuration = post("/commons/product/ProductDetail.quenx?behavior=getCarParam",
                            {{"productid", cars["data"][0]["productid"].get<std::string>()}});
  // Guards the comparison below, which two empty lists would also pass.
  ASSERT_FALSE(configuration["data"].empty());
  EXPECT_EQ(cars["data"][0]["params"], configuration["data"]);
  // Here startid is the saleproductid of the last row held, not a count of rows as in the dealer's
  // news. Sending a count would ask for a different place in the list.
  const std::string last = cars["data"][0]["saleproductid"];
  json next =
      post(api, {{"distributorid", "1001"}, {"cartypeid", "0"}, {"startid", last}, {"offset", "10"}, {"type", "0"}});
  // One row is left although ten were asked for, so dealer 1001 has two cars of this type in all,
  // and the second page does not repeat the first.
  ASSERT_EQ(next["data"].size(), 1u);
  EXPECT_NE(next["data"][0]["saleproductid"], last);

  json types =
      post("/commons/product/ProductList.quenx?behavior=getCarType", {{"distributorid", "1001"}, {"type", "2"}});
  // The types are asked for producttype "2", so the filtered list below has to send the same type
  // for the ids to match.
  ASSERT_EQ(types["data"].size(), 2u);
  const std::string typeId = types["data"][0]["cartypeid"];
  json ofType =
      post(api, {{"distributorid", "1001"}, {"cartypeid", typeId}, {"startid", "0"}, {"offset", "10"}, {"type", "2"}});
  ASSERT_EQ(ofType["data"].size(), 1u);
  EXPECT_EQ(ofType["data"][0]["producttype"], "2");
  // A car type the dealer does not have is an error with a message of its own, not an empty list.
  EXPECT_EQ(
      post(api,
           {{"distributorid", "1001"}, {"cartypeid", "999"}, {"startid", "0"}, {"offset", "10"}, {"type", "0"}})["msg"],
      "该商户没有这个车型");
  EXPECT_EQ(post(api, {{"distributorid", "1001"},
                       {"cartypeid", "0"},
                       {"startid", "30007"},
                       {"offset", "10"},
                       {"type", "0"}})["status"],
            0);
}

// Dealer 42 does not exist, and two different operations refuse it with the same message, not with
// empty data.
TEST_F(SandboxTest, UnknownDealersAreRefusedByName) {
  for (const auto& [api, fields] : std::vector<std::pair<std::string, Fields>>{
           {"/commons/product/Merchant.quenx?behavior=merchantInfo",
            {{"id", "42"}, {"type", "0"}, {"producttype", "0"}}},
           {"/commons/product/ProductList.quenx?behavior=getCarType", {{"distributorid", "42"}, {"type", "0"}}}}) {
    json reply = post(api, fields);
    EXPECT_EQ(reply["status"], 0);
    EXPECT_EQ(reply["msg"], "商户不存在");
  }
  json vip = post("/commons/product/Merchant.quenx?behavior=merchantInfo",
                  {{"id", "1003"}, {"type", "0"}, {"producttype", "1"}});
  // usertype is a number in this reply, while many other values in these answers, such as user
  // ids, are strings.
  EXPECT_EQ(vip["data"]["usertype"], 3);
  EXPECT_EQ(vip["data"]["chief"], "张经理");
  json banner = post("/commons/home/Home.quenx?behavior=getAdsPhoto", {{"type", "1"}});
  ASSERT_EQ(banner["data"].size(), 2u);
  // The second banner has no link. The key is there with an empty value, unlike a news row's
  // jumpurl, which is left out.
  EXPECT_EQ(banner["data"][1]["adsurllink"], "");
}

// ---- Registration with an SMS code and the password reset

constexpr const char* kRegisterApi = "/commons/login/ClientRegister.quenx?behavior=";
// Takes a digest as the password, while registration and reset take it as typed.
constexpr const char* kLoginApi = "/commons/login/ClientLogin.quenx?behavior=login";
constexpr const char* kResetApi = "/commons/login/ClientAlter.quenx?behavior=forgotpwd";

// Adds the steps of registration and password reset to SandboxTest. A test asks for a code, reads
// it back through codes, then registers or resets with it and confirms the result by logging in.
class SandboxRegisterTest : public SandboxTest {
 protected:
  json askCode(const std::string& number, const std::string& type) {
    // kRegisterApi ends at "behavior=", so the operation's name completes the address. Type "1"
    // asks for a registration code and "2" for a recovery code.
    return post(std::string(kRegisterApi) + "getregistercode", {{"username", number}, {"valicodetype", type}});
  }
  // The walk's read of the codes sent to the number, by type.
  json codes(const std::string& number) {
    auto res = client_->Get(("/sandbox/codes?username=" + number).c_str());
    // This object is not empty, so a lost connection does not pass the check that
    // codes(...).empty() makes for a spent code.
    if (!res) { return json{{"transport", "failed"}}; }
    json reply = json::parse(res->body, nullptr, false);
    return reply.is_discarded() ? json() : reply["data"];
  }
  json registerWith(Fields fields) { return post(std::string(kRegisterApi) + "clientreg", std::move(fields)); }
  json login(const std::string& account, const std::string& password) {
    return post(kLoginApi, {{"username", account}, {"password", appDigest(password)}});
  }
};

// Asks for a code, tries it with one bad field at a time, then registers with it. The refusals
// have to leave the code usable, since the successful registration comes last and sends the same
// one.
TEST_F(SandboxRegisterTest, ACodeRegistersTheNumberOnceAndItLogsInWithItsDigest) {
  EXPECT_EQ(askCode("13800000001", "1")["msg"], "该手机号码已注册");
  // Ten digits, one short of a mobile number.
  EXPECT_EQ(askCode("1390000000", "1")["status"], 0);
  ASSERT_EQ(askCode("13900000009", "1")["status"], 1);
  std::string code = codes("13900000009").value("1", "");
  ASSERT_EQ(code.size(), 6u);
  // The base for every case below. The nickname has ten characters, the most allowed; the cases
  // add one with eleven.
  Fields good{
      {"verifycode", code}, {"username", "13900000009"}, {"nickname", "一二三四五六七八九十"}, {"password", "secret1"}};

  struct Refusal {
    const char* field;
    std::string value;
    std::string msg = "";  // the reply's "msg" where it matters
  };
  // The code is not known in advance, so a fixed wrong one could happen to match. If the code is
  // "000000", "000001" is used instead.
  const std::string wrongCode = code == "000000" ? "000001" : "000000";
  for (const Refusal& r :
       {Refusal{"verifycode", wrongCode, "验证码错误或已过期"},
        // Mistyped too long: a wrong code or invitation, said as such.
        Refusal{"verifycode", code + "7", "验证码错误或已过期"},
        Refusal{"invitacode", "90019001900190019001", "邀请码无效"}, Refusal{"nickname", "一二三四五六七八九十一"},
        Refusal{"nickname", ""}, Refusal{"password", "12345"}, Refusal{"password", "12345678901234567"},
        Refusal{"invitacode", "42", "邀请码无效"}}) {
    SCOPED_TRACE(std::string(r.field) + "=" + r.value);
    // A fresh copy, so that one field at a time is wrong. Assigning also adds invitacode, which
    // the good request does not have. Passwords of 5 and 17 characters are refused, so the
    // accepted lengths lie within 6 to 16.
    Fields fields = good;
    fields[r.field] = r.value;
    json reply = registerWith(fields);
    EXPECT_EQ(reply["status"], 0);
    // An empty msg means that the text is not checked, only the status.
    if (!r.msg.empty()) { EXPECT_EQ(reply["msg"], r.msg); }
  }
  Fields invited = good;
  invited["invitacode"] = "9001";  // a member's user id
  json reply = registerWith(invited);
  ASSERT_EQ(reply["status"], 1) << reply.dump();
  EXPECT_EQ(registerWith(invited)["status"], 0);  // the code is spent, the number taken
  // Registering removes the code from the list as well; it is not merely marked as used.
  EXPECT_TRUE(codes("13900000009").empty());

  json session = login("13900000009", "secret1");
  ASSERT_EQ(session["status"], 1) << session.dump();
  EXPECT_EQ(session["data"]["usernamehx"], "13900000009");
  EXPECT_EQ(session["data"]["nickname"], "一二三四五六七八九十");
  EXPECT_FALSE(session["data"]["tokenid"].get<std::string>().empty());
  EXPECT_EQ(login("13900000009", "secret2")["status"], -1);
  // No city yet: the registered-city request answers none.
  json city = post("/commons/home/Home.quenx?behavior=downCity",
                   {{"userid", session["data"]["userid"]}, {"tokenid", session["data"]["tokenid"]}});
  EXPECT_EQ(city["status"], 1);
  // Accepts both forms of "no city": data without a cityname, such as "", or an object whose
  // cityname is empty.
  EXPECT_FALSE(city["data"].contains("cityname") && !city["data"]["cityname"].get<std::string>().empty());
}

// Resets a password with a recovery code, then checks what the code must not do: work twice, or be
// replaced by a registration code. It ends with logins by e-mail address.
TEST_F(SandboxRegisterTest, ARecoveryCodeSetsANewPassword) {
  // The opposite of the registration code: here the number must already have an account.
  EXPECT_EQ(askCode("13900000009", "2")["msg"], "该手机号码尚未注册");
  ASSERT_EQ(askCode("13800000002", "2")["status"], 1);
  std::string code = codes("13800000002").value("2", "");
  ASSERT_EQ(code.size(), 6u);
  // Too short with five characters. The code survives this refusal, as the next request uses it
  // with success.
  EXPECT_EQ(post(kResetApi, {{"username", "13800000002"}, {"verifycode", code}, {"password", "12345"}})["status"], 0);
  json reset = post(kResetApi, {{"username", "13800000002"}, {"verifycode", code}, {"password", "newpass9"}});
  ASSERT_EQ(reset["status"], 1) << reset.dump();
  // The password would be acceptable, so it is the spent code that is refused.
  EXPECT_EQ(post(kResetApi, {{"username", "13800000002"}, {"verifycode", code}, {"password", "again99"}})["status"], 0);
  EXPECT_EQ(login("13800000002", "newpass9")["status"], 1);
  // The reset replaces the old password; both do not stay valid side by side.
  EXPECT_EQ(login("13800000002", "123456")["status"], -1);
  // A registration code is no recovery code.
  ASSERT_EQ(askCode("13900000008", "1")["status"], 1);
  // Stored under type "1". Sent to the reset, it is refused although it is the code this number
  // was given.
  std::string other = codes("13900000008").value("1", "");
  EXPECT_EQ(post(kResetApi, {{"username", "13900000008"}, {"verifycode", other}, {"password", "newpass9"}})["status"],
            0);
  // Login by the e-mail address of a fixture.
  EXPECT_EQ(login("dealer@example.com", "abc12345")["status"], 1);
  // In any case: a keyboard capitalises the first letter of what is typed.
  json mixed = login("Dealer@Example.COM", "abc12345");
  EXPECT_EQ(mixed["status"], 1) << mixed.dump();
  EXPECT_EQ(mixed["data"]["userid"], "9003");
  // Only the address ignores case; a wrong password, here with one digit changed, is still
  // refused.
  EXPECT_EQ(login("Dealer@Example.COM", "abc12346")["status"], -1);
}

}  // namespace

namespace {

// Whether the bytes are a PNG or JPEG picture that decodes, and its size.
bool decodes(const std::string& bytes, int& width, int& height) {
  // The first four bytes choose the decoder. Whatever is not a PNG is tried as a JPEG, so text or
  // HTML fails there and gives false.
  if (bytes.starts_with("\x89PNG")) {
    // Cairo reports a failed read through the surface's status and not through a null pointer, so
    // the size is taken only when the status is good.
    const auto surface = sandbox::test::decodePng(bytes);
    const bool ok = cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS;
    width = ok ? cairo_image_surface_get_width(surface.get()) : 0;
    height = ok ? cairo_image_surface_get_height(surface.get()) : 0;
    return ok;
  }
  tjhandle handle = tjInitDecompress();
  int sampling = 0, colours = 0;
  auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // TurboJPEG functions return 0 on success. This call reads only the header and fills in the size
  // that the buffer below needs.
  bool ok = tjDecompressHeader3(handle, data, bytes.size(), &width, &height, &sampling, &colours) == 0;
  if (ok) {
    // Three bytes a pixel for TJPF_RGB: a picture of 100 by 50 needs 15000. The cast comes first,
    // so that the product is computed in size_t and not in int.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    // A good header does not show that the picture data can be read, so the whole picture is
    // decoded. The pitch of 0 means rows without padding, which matches the buffer's size.
    ok = tjDecompress2(handle, data, bytes.size(), pixels.data(), width, 0, height, TJPF_RGB, 0) == 0;
  }
  // Reached on success and on failure alike, since nothing above returns after the handle is made.
  tjDestroy(handle);
  return ok;
}

// Walks a reply to any depth and gathers the strings that look like addresses. Numbers, booleans
// and null are passed over, and the set keeps an address once however many rows repeat it.
void collectAddresses(const json& value, std::set<std::string>& into) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    // Matches by folder or by ending, so a relative address such as "a/b.png" is collected too and
    // then fails the check for the base. An empty link matches nothing and is left out.
    if (text.find("/static/") != std::string::npos || text.ends_with(".png") || text.ends_with(".jpg") ||
        text.find("/upload/") != std::string::npos) {
      into.insert(text);
    }
  } else if (value.is_structured()) {
    for (const auto& item : value) { collectAddresses(item, into); }
  }
}

// Every address an answer holds is absolute on this sandbox's host and port and answers:
// a picture that decodes, or an HTML page.
TEST_F(SandboxTest, EveryAddressHandedOutAnswersAPictureOrAPage) {
  const std::string base = fmt::format("http://127.0.0.1:{}/velotrix-web/", server_->port());
  std::set<std::string> addresses;
  // The first pass takes the first page of each operation in the table; the loop below adds
  // products, details and news by dealer.
  for (const auto& op : operations()) { collectAddresses(post(op.api, op.valid, op.session)["data"], addresses); }
  // More rows than the first pages show: every dealer's products and news, every talk.
  for (int dealer = 1001; dealer <= 1028; ++dealer) {
    // Asks for up to 50 rows at once, so that more than the first page of products is looked at.
    collectAddresses(
        post("/commons/product/ProductList.quenx?behavior=getProductList", {{"distributorid", std::to_string(dealer)},
                                                                            {"cartypeid", "0"},
                                                                            {"startid", "0"},
                                                                            {"offset", "50"},
                                                                            {"type", "0"}})["data"],
        addresses);
    collectAddresses(post("/commons/product/Merchant.quenx?behavior=merchantInfo",
                          {{"id", std::to_string(dealer)}, {"type", "0"}, {"producttype", "0"}})["data"],
                     addresses);
    collectAddresses(post("/commons/product/Merchant.quenx?behavior=merchantInfoActivity",
                          {{"distributorid", std::to_string(dealer)}, {"startid", "0"}, {"offset", "10"}})["data"],
                     addresses);
  }
  // The checks below run once for each address, so a near-empty set would pass them without
  // showing much.
  EXPECT_GE(addresses.size(), 100u);
  size_t pictures = 0, pages = 0;
  std::set<std::string> distinct;
  for (const auto& address : addresses) {
    SCOPED_TRACE(address);
    ASSERT_TRUE(address.starts_with(base));
    // Cuts off the scheme, host and port, because client_ is already tied to the server and takes
    // a path such as "/velotrix-web/static/x.png".
    auto res = client_->Get(address.substr(address.find("/velotrix-web/")));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    if (address.ends_with(".html")) {
      EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
      EXPECT_NE(res->body.find("<title>"), std::string::npos);
      ++pages;
      // Pages are left out of the picture count, since the final comparison is about pictures
      // only.
      continue;
    }
    int width = 0, height = 0;
    EXPECT_TRUE(decodes(res->body, width, height)) << res->get_header_value("Content-Type");
    EXPECT_GT(width, 0);
    EXPECT_TRUE(res->get_header_value("Content-Type").starts_with("image/"));
    // Holds whole bodies, so two addresses that serve the same bytes leave one entry.
    distinct.insert(res->body);
    ++pictures;
  }
  EXPECT_GT(pages, 0u);
  // Each stands for something of its own: no two addresses share a picture.
  EXPECT_EQ(distinct.size(), pictures);
}

// A product picture is drawn from the first product at its address: one address shared
// by two products shows the other's name on one of them.
TEST_F(SandboxTest, EveryProductHasAPictureOfItsOwn) {
  // Asks the database for addresses that more than one product uses and expects no row.
  // group_concat lists the product names, so a failure prints which products clash.
  EXPECT_EQ(rows("SELECT carurl, group_concat(productname) FROM products GROUP BY carurl HAVING COUNT(*) > 1"),
            (std::vector<std::vector<std::string>>{}));
}

// A page or picture that stands for nothing is an HTML 404, whatever is asked.
TEST_F(SandboxTest, WhatDoesNotExistIsAnHtml404) {
  // Mixes well-formed names that have nothing behind them, news names with empty or surplus parts,
  // and a path that climbs out of the static folder. Paths ending in .png or .jpg have to answer
  // with the HTML page too.
  for (const char* path : {"/velotrix-web/static/ads/nothing.html", "/velotrix-web/static/brand/nothing.png",
                           "/velotrix-web/static/news/1001-99.html", "/velotrix-web/static/../sandbox.sqlite",
                           "/velotrix-web/nothing", "/nothing", "/velotrix-web/upload/9001/0.png",
                           "/velotrix-web/static/news/1001--.jpg", "/velotrix-web/static/news/1001--.html",
                           "/velotrix-web/static/news/1001-1-2.html", "/velotrix-web/static/news/-1.html"}) {
    SCOPED_TRACE(path);
    auto res = client_->Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
  }
  // An operation asked with GET is still answered in the envelope.
  auto op = client_->Get("/velotrix-web/commons/home/Home.quenx?behavior=getCityList");
  ASSERT_TRUE(op);
  // The default of 1 makes a reply without "status" fail this check, which expects 0.
  EXPECT_EQ(json::parse(op->body, nullptr, false).value("status", 1), 0);
}

}  // namespace
