// The profile and settings area: picture upload, the avatar and profile background,
// and feedback.
#include "tools/sandbox/Database.hpp"
#include "tools/sandbox/Operations.hpp"

#include <fmt/format.h>

#include <chrono>
#include <random>

namespace sandbox {

namespace setting_ops {
namespace {

using json = nlohmann::ordered_json;

constexpr std::string_view kUpload = "/commons/other/UploadImage.quenx?behavior=";
constexpr std::string_view kSetting = "/commons/other/Setting.quenx?behavior=";
constexpr size_t kMaxUploadFiles = 9;
constexpr size_t kMaxPictureBytes = 1 << 20;
constexpr size_t kMaxFeedbackBytes = 2000;

double settingNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The picture's type by its first bytes (the app declares every part "image/png",
// whatever it holds); "" for anything that is not a picture.
std::string pictureType(std::string_view bytes) {
  if (bytes.size() > 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF") { return "image/jpeg"; }
  if (bytes.size() > 8 && bytes.substr(0, 8) == "\x89PNG\r\n\x1A\n") { return "image/png"; }
  return {};
}

// Each image part is stored and served at "upload/<user>/<id>.<ext>" under the context
// path; the reply lists {"id", "url"} per part in order, "url" relative to the base URL.
Reply uploadImage(Call& call) {
  const auto& files = call.files();
  if (files.empty()) { return Reply::failed("没有上传的图片"); }
  if (files.size() > kMaxUploadFiles) { return Reply::failed(fmt::format("一次最多上传 {} 张图片", kMaxUploadFiles)); }
  for (size_t i = 0; i < files.size(); ++i) {
    if (files[i].name != fmt::format("imgName{}", i)) {
      return Reply::refused("图片上传有误", fmt::format("第 {} 张图片的名称应为 imgName{}", i + 1, i));
    }
    if (files[i].bytes.size() > kMaxPictureBytes) { return Reply::failed("图片太大"); }
    if (pictureType(files[i].bytes).empty()) {
      return Reply::refused("所选文件不是图片", fmt::format("{} 不是图片", files[i].fileName));
    }
  }
  std::mt19937_64 random(std::random_device{}());
  json list = json::array();
  for (const auto& file : files) {
    const std::string type = pictureType(file.bytes);
    const std::string path =
        fmt::format("upload/{}/{:016x}.{}", call.userId(), random(), type == "image/png" ? "png" : "jpg");
    if (!call.db()
             .exec("INSERT INTO uploads (userid, path, contenttype, bytes) VALUES (?, ?, ?, ?)",
                   {call.userId(), path, type, file.bytes})
             .ok()) {
      return Reply::failed("保存图片失败");
    }
    auto id = call.db().query("SELECT id FROM uploads WHERE path = ?", {path});
    if (!id.ok() || id.value().empty()) { return Reply::failed("保存图片失败"); }
    list.push_back(json{{"id", Database::text(id.value()[0][0])}, {"url", path}});
  }
  return Reply::ok(list);
}

// "type" "0" makes the uploaded picture the avatar, "1" the profile background; it must
// be one this user uploaded.
Reply modifyBgAndAvator(Call& call) {
  std::string path = call.text("imgurl", 128);
  std::int64_t type = call.integer("type", 0, 1);
  if (!call.valid()) { return call.invalid(); }
  auto owned = call.db().query("SELECT id FROM uploads WHERE path = ? AND userid = ?", {path, call.userId()});
  if (!owned.ok() || owned.value().empty()) { return Reply::failed("图片不存在，请重新上传"); }
  const char* sql =
      type == 0 ? "UPDATE accounts SET avator = ? WHERE userid = ?" : "UPDATE accounts SET bgurl = ? WHERE userid = ?";
  if (!call.db().exec(sql, {path, call.userId()}).ok()) { return Reply::failed("修改失败"); }
  return Reply::ok();
}

Reply feedback(Call& call) {
  std::string content = call.text("feedbackcontent", kMaxFeedbackBytes);
  if (!call.valid()) { return call.invalid(); }
  if (content.empty()) { return Reply::failed("反馈内容不能为空"); }
  if (!call.db()
           .exec("INSERT INTO feedback (userid, content, created) VALUES (?, ?, ?)",
                 {call.userId(), content, settingNow()})
           .ok()) {
    return Reply::failed("提交失败，请稍后再试");
  }
  return Reply::ok();
}

}  // namespace
}  // namespace setting_ops

void addSettingOperations(Operations& ops) {
  using namespace setting_ops;
  ops.add(std::string(kUpload) + "uploadimage", Access::session, uploadImage);
  ops.add(std::string(kSetting) + "modifyBgAndAvator", Access::session, modifyBgAndAvator);
  ops.add(std::string(kSetting) + "feedback", Access::session, feedback);
}

}  // namespace sandbox
