#pragma once

#include <map>
#include <optional>
#include <string>

namespace sandbox {

class Database;

/// What a GET of a path under the context path's "/static/" answers.
struct StaticFile {
  std::string contentType;
  std::string bytes;
};

/// The pictures and pages the sandbox's data points at ("/static/..."): brand logos with
/// the brand's name, a car per model, dealer shop fronts, avatars, backgrounds, ad pictures
/// and pages, news and talk pictures and news pages. Each picture is drawn (Cairo, Pango)
/// from what its address stands for in the data the first time it is asked for, then kept.
/// Used under the server's lock.
class StaticFiles {
 public:
  // `path` as requested, relative to the context path ("/static/brand/dazhong.png");
  // `baseUrl` the context path's address, for what a page links to. None when the path
  // stands for nothing the data knows.
  std::optional<StaticFile> find(Database& db, const std::string& path, const std::string& baseUrl);

 private:
  std::map<std::string, StaticFile> pictures_;
};

// A PNG or JPEG picture drawn for testing and for the pictures above: `kind` one of
// "brand", "car", "insurance", "maintenance", "shop", "avatar", "background", "ad",
// "banner", "news", "talk"; `title` the words it shows; `seed` varies colours and shapes.
StaticFile drawPicture(const std::string& kind, const std::string& title, const std::string& seed, bool jpeg);

// The text as HTML shows it literally (<, >, & and " escaped), for the pages served.
std::string htmlEscape(const std::string& text);

}  // namespace sandbox
