// The merchant information form: a merchant hands in the shop's information with the
// ids of pictures it uploaded; the submission waits for review, which informationAudit
// (ops/Home.cpp) reports.
#include "Platform/base/Strings.hpp"
#include "tools/sandbox/Database.hpp"
#include "tools/sandbox/Operations.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sandbox {

namespace merchant_ops {
namespace {

using json = nlohmann::json;

constexpr std::string_view kMerchantApi = "/commons/product/Merchant.quenx?behavior=";
// The review state of a submission nobody has reviewed yet ("1" is approved).
constexpr const char* kMerchantAwaitingReview = "2";
constexpr size_t kMerchantMaxShopPhotos = 3;
// The longest texts, in characters (UTF-16 units, as the app counts); what is longer is
// refused by the field's name, so the merchant knows which one to shorten.
constexpr size_t kMerchantMaxName = 30;
constexpr size_t kMerchantMaxPerson = 20;
constexpr size_t kMerchantMaxAddress = 60;
constexpr size_t kMerchantMaxIntroduction = 500;
// A request's own bound on any one field, far above what the limits above let through.
constexpr size_t kMerchantMaxBytes = 4000;
constexpr size_t kMerchantMaxJson = 4000;

double merchantNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A JSON list of distinct ids, or the problem.
std::optional<std::string> merchantIdList(const json& list, const char* what, std::vector<std::string>& ids) {
  if (!list.is_array()) { return fmt::format("{} 应为编号列表", what); }
  for (const auto& item : list) {
    auto id = idInJson(item);
    if (!id) { return fmt::format("{} 含有无效的编号", what); }
    if (std::find(ids.begin(), ids.end(), *id) != ids.end()) { return fmt::format("{} 含有重复的编号", what); }
    ids.push_back(*id);
  }
  return std::nullopt;
}

bool merchantExists(Database& db, const char* sql, const std::vector<Database::Param>& params) {
  auto rows = db.query(sql, params);
  return rows.ok() && !rows.value().empty();
}

// "batch" lists the brands sold (at least one, each a known brand); "insurancetype" and
// "mantancetype" are empty or the same list: the offers cover every brand sold or none.
std::optional<std::string> merchantCheckRange(Database& db, const std::string& text) {
  const json range = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (range.is_discarded() || !range.is_object()) { return "参数 operaterange 应为 JSON 对象"; }
  std::vector<std::string> batch;
  if (!range.contains("batch")) { return "经营内容缺少 batch"; }
  if (auto problem = merchantIdList(range["batch"], "batch", batch)) { return problem; }
  if (batch.empty()) { return "请至少选择一个汽车品牌"; }
  for (const auto& id : batch) {
    if (!merchantExists(db, "SELECT 1 FROM brands WHERE brandid = ?", {id})) {
      return fmt::format("品牌 {} 不存在", id);
    }
  }
  for (const char* key : {"insurancetype", "mantancetype"}) {
    if (!range.contains(key)) { return fmt::format("经营内容缺少 {}", key); }
    std::vector<std::string> ids;
    if (auto problem = merchantIdList(range[key], key, ids)) { return problem; }
    if (!ids.empty() && ids != batch) { return fmt::format("{} 应为空或与 batch 相同", key); }
  }
  for (const auto& [key, value] : range.items()) {
    if (key != "batch" && key != "insurancetype" && key != "mantancetype") {
      return fmt::format("经营内容含有未知的 {}", key);
    }
  }
  return std::nullopt;
}

// Nothing but blanks and line breaks (the form sends what was typed, spaces alone too).
bool merchantBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// A mobile or landline number as people write it: 7 to 15 digits, with "+", "-", blanks
// and brackets between them ("021-58881234", "+86 138 0000 0001", "(021)58881234").
bool merchantPhone(const std::string& text) {
  size_t digits = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (std::string_view("+-() ").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return digits >= 7 && digits <= 15;
}

bool merchantOwnsUpload(Database& db, const std::string& id, const std::string& user) {
  return merchantExists(db, "SELECT 1 FROM uploads WHERE id = ? AND userid = ?", {id, user});
}

Reply fillInformation(Call& call) {
  const std::string shop = call.text("distributorname", kMerchantMaxBytes);
  const std::string names = call.text("names", kMerchantMaxBytes);
  const std::string phone = call.text("phone", kMerchantMaxBytes);
  const std::string city = call.id("cityid");
  const std::string address = call.text("address", kMerchantMaxBytes);
  const std::string descripts = call.text("descripts", kMerchantMaxBytes);
  const std::string range = call.text("operaterange", kMerchantMaxJson);
  const std::string shopImages = call.text("shopimageurl", kMerchantMaxJson);
  const std::string licence = call.id("licenseiurl");
  if (!call.valid()) { return call.invalid(); }

  struct MerchantText {
    const char* label;
    const std::string* value;
    size_t maxLength;  // 0: checked for its form instead
  };
  const MerchantText texts[] = {{"商铺名称", &shop, kMerchantMaxName},
                                {"负责人姓名", &names, kMerchantMaxPerson},
                                {"联系电话", &phone, 0},
                                {"商铺地址", &address, kMerchantMaxAddress},
                                {"店铺简介", &descripts, kMerchantMaxIntroduction}};
  for (const auto& text : texts) {
    if (merchantBlank(*text.value)) { return Reply::failed(fmt::format("{}不能为空", text.label)); }
    if (text.maxLength > 0 && base::utf16Length(*text.value) > text.maxLength) {
      return Reply::failed(fmt::format("{}最多 {} 个字", text.label, text.maxLength));
    }
  }
  if (!merchantPhone(phone)) { return Reply::failed("请输入正确的联系电话"); }
  if (!merchantExists(call.db(), "SELECT 1 FROM cities WHERE cityid = ?", {city})) {
    return Reply::failed("城市不存在");
  }
  if (auto problem = merchantCheckRange(call.db(), range)) { return Reply::failed(*problem); }

  const json shopList = json::parse(shopImages, nullptr, /*allow_exceptions=*/false);
  std::vector<std::string> shopIds;
  if (shopList.is_discarded()) { return Reply::refused("店铺照片有误", "参数 shopimageurl 应为 JSON 列表"); }
  if (auto problem = merchantIdList(shopList, "shopimageurl", shopIds)) { return Reply::failed(*problem); }
  if (shopIds.empty() || shopIds.size() > kMerchantMaxShopPhotos) {
    return Reply::failed(fmt::format("商铺照片应为 1 到 {} 张", kMerchantMaxShopPhotos));
  }
  for (const auto& id : shopIds) {
    if (!merchantOwnsUpload(call.db(), id, call.userId())) { return Reply::failed(fmt::format("图片 {} 不存在", id)); }
  }
  if (std::find(shopIds.begin(), shopIds.end(), licence) != shopIds.end()) {
    return Reply::failed("营业执照不能与商铺照片相同");
  }
  if (!merchantOwnsUpload(call.db(), licence, call.userId())) {
    return Reply::failed(fmt::format("图片 {} 不存在", licence));
  }

  // A new submission replaces the last one and waits for review again.
  if (!call.db()
           .exec("INSERT OR REPLACE INTO merchantinfo (userid, distributorname, names, phone, cityid, address, "
                 "descripts, operaterange, shopimageurl, licenseiurl, state, submitted) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {call.userId(), shop, names, phone, city, address, descripts, range, shopImages, licence,
                  kMerchantAwaitingReview, merchantNow()})
           .ok()) {
    return Reply::failed("提交失败，请稍后再试");
  }
  return Reply::ok();
}

}  // namespace
}  // namespace merchant_ops

void addMerchantOperations(Operations& ops) {
  using namespace merchant_ops;
  ops.add(std::string(kMerchantApi) + "fillInformation", Access::session, fillInformation);
}

}  // namespace sandbox
