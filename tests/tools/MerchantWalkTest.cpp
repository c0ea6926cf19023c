#include "tests/tools/Session.hpp"
#include "tools/sandbox/Database.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

// Taps the photo button, "相册", and picks the walk's picture.
bool merchantPick(Session& s, const std::string& id) {
  return s.tap("id", id) && s.settle() && s.value({{"command", "press"}, {"title", "相册"}}) == true && s.settle() &&
         s.value({{"command", "pick"}, {"path", tools::test::samplePhoto().string()}}) == true && s.settle();
}

// A dealer signed in on the sandbox opens the merchant form from the command line, fills
// it (area through the city list, two brands with insurance, three pictures), submits it
// and lands on the main screen; the sandbox holds the submission for review.
TEST(MerchantWalkTest, AMerchantHandsInTheShopsInformation) {
  const tools::test::FixtureAccount dealer{
      .userId = "9003", .userName = "dealer@example.com", .nickname = "上海浦东大众4S店", .userType = "2"};
  Session s(tools::test::signedInDefaults(dealer), {"--mock-time", "--start-screen", "editInfo"});
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(s.waitFor("id", "shopName"));
  EXPECT_TRUE(s.settle());
  EXPECT_TRUE(s.screenshot("merchant-walk-empty"));

  // The area through the city list: its hot city 广州.
  ASSERT_TRUE(s.tap("id", "area"));
  EXPECT_TRUE(s.settle());
  ASSERT_TRUE(s.waitFor("text", "热门城市"));
  EXPECT_TRUE(s.settle());
  ASSERT_TRUE(s.tapWhenUncovered("text", "广州"));
  EXPECT_TRUE(s.settle());
  ASSERT_TRUE(s.waitFor("text", "广州"));
  ASSERT_TRUE(s.waitFor("id", "shopName"));

  // Business content: 奥迪 joins the 大众 the sandbox knows, insurance on.
  ASSERT_TRUE(s.tap("id", "productBt"));
  EXPECT_TRUE(s.settle());
  ASSERT_TRUE(s.tap("text", "汽车品牌选择"));
  EXPECT_TRUE(s.settle());
  ASSERT_TRUE(s.waitFor("text", "奥迪"));
  EXPECT_TRUE(s.settle());
  EXPECT_TRUE(s.screenshot("merchant-walk-brands"));
  ASSERT_TRUE(s.tap("text", "奥迪"));
  EXPECT_TRUE(s.settle());
  ASSERT_TRUE(s.waitFor("text", "提供车险服务"));
  EXPECT_TRUE(s.settle());
  ASSERT_TRUE(s.tap("text", "提供车险服务"));
  EXPECT_TRUE(s.screenshot("merchant-walk-content"));
  ASSERT_TRUE(s.tap("text", "完成"));
  EXPECT_TRUE(s.settle());
  ASSERT_TRUE(s.waitFor("text", "汽车 车险"));

  // The texts.
  EXPECT_TRUE(s.type("id", "shopName", "路骁汽车服务"));
  EXPECT_TRUE(s.type("id", "peopleName", "王师傅"));
  EXPECT_TRUE(s.type("id", "productPhone", "13800000003"));
  EXPECT_TRUE(s.type("id", "introuduce", "专营大众、奥迪"));
  EXPECT_TRUE(s.type("id", "address", "天河区体育西路1号\n"));  // the return key ends editing

  EXPECT_TRUE(s.settle());

  // Three pictures: two shop photos and the licence.
  Json scroll = s.value({{"command", "find"}, {"using", "id"}, {"value", "mainScroll"}});
  ASSERT_TRUE(scroll.is_object());
  auto scrollDown = [&] {
    return s.value({{"command", "scroll"}, {"element", scroll["element"]}, {"direction", "down"}, {"distance", 450}}) ==
               true &&
           s.settle();
  };
  ASSERT_TRUE(scrollDown());
  ASSERT_TRUE(merchantPick(s, "shopPhoto1"));
  ASSERT_TRUE(merchantPick(s, "shopPhoto2"));
  ASSERT_TRUE(scrollDown());
  ASSERT_TRUE(merchantPick(s, "passport"));
  EXPECT_TRUE(s.screenshot("merchant-walk-filled"));

  ASSERT_TRUE(s.tap("text", "提交审核"));
  ASSERT_TRUE(s.idle());  // upload, then the form
  EXPECT_TRUE(s.waitFor("text", "资料上传成功，正在审核中"));
  EXPECT_TRUE(s.settle());
  ASSERT_TRUE(s.waitFor("text", "附近经销商"));  // the main screen
  // The home tab asks a merchant for the review state a moment after it shows.
  for (int i = 0; i < 5; ++i) { EXPECT_TRUE(s.settle()); }
  EXPECT_EQ(s.storedDefaults().value("editState9003", ""), "2");  // awaiting review

  auto opened = sandbox::Database::open((s.dir() / "sandbox.sqlite").string());
  ASSERT_TRUE(opened.ok());
  auto& db = *opened.value();
  auto rows = db.query(
      "SELECT distributorname, names, phone, cityid, address, descripts, operaterange, shopimageurl, licenseiurl, "
      "state "
      "FROM merchantinfo WHERE userid = 9003");
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows.value().size(), 1u);
  const auto& row = rows.value()[0];
  using sandbox::Database;
  EXPECT_EQ(Database::text(row[0]), "路骁汽车服务");
  EXPECT_EQ(Database::text(row[1]), "王师傅");
  EXPECT_EQ(Database::text(row[2]), "13800000003");
  EXPECT_EQ(Database::integer(row[3]), 3);  // 广州
  EXPECT_EQ(Database::text(row[4]), "天河区体育西路1号");
  EXPECT_EQ(Database::text(row[5]), "专营大众、奥迪");
  const Json range = Json::parse(Database::text(row[6]), nullptr, false);
  EXPECT_EQ(range["batch"], Json::array({"5", "1"})) << range.dump();
  EXPECT_EQ(range["insurancetype"], Json::array({"5", "1"}));
  EXPECT_EQ(range["mantancetype"], Json::array());
  EXPECT_EQ(Database::text(row[9]), "2");  // awaiting review

  // The pictures are this user's three uploads: the shop photos in order, then the licence.
  auto uploads = db.query("SELECT id FROM uploads WHERE userid = 9003 ORDER BY id");
  ASSERT_TRUE(uploads.ok());
  ASSERT_EQ(uploads.value().size(), 3u);
  const Json shops = Json::parse(Database::text(row[7]), nullptr, false);
  EXPECT_EQ(shops, Json::array({Database::text(uploads.value()[0][0]), Database::text(uploads.value()[1][0])}));
  EXPECT_EQ(Database::text(row[8]), Database::text(uploads.value()[2][0]));

  EXPECT_TRUE(s.quit());
}

}  // namespace
