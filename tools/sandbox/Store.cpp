/*
 * Opens the sandbox's SQLite file and makes sure it holds data: a file with no tables gets the
 * schema and the rows of the JSON fixtures in one transaction, and a file already marked as filled
 * is used as it stands. The mark, user_version, is written together with the commit, so an
 * interrupted fill leaves a file that still counts as new. Fixture rows travel from parsed JSON
 * through bound parameters into plain INSERTs, and the first bad row ends the whole fill. New and
 * old files then take the same last step, in which chat accounts are derived from the accounts
 * table and split between those made at once and those handed to the caller.
 */
#include "tools/sandbox/Store.hpp"

#include "Platform/crypto/Md5.hpp"
#include "tools/sandbox/ChatAccounts.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

namespace sandbox {

namespace {

using nlohmann::json;

// Marks a database the fixtures have been loaded into (PRAGMA user_version).
constexpr int kStoreVersion = 1;
// What a fixture car mate signs in with (its "username" from mateprofiles.json).
constexpr const char* kMatePassword = "123456";

// Runs only for a file whose user_version is 0, so a change here does not reach a database that is
// already filled; raising kStoreVersion makes open() refuse such a file until it is reset. The
// column names must agree with the lists in fill(), which name them in the INSERTs. A NOT NULL
// column without a default has to be supplied by the fixture row, or the load fails. In accounts,
// latitude, longitude and bgurl are left out of that list, hence nullable or defaulted.
constexpr const char* kSchema = R"(
CREATE TABLE cities (cityid INTEGER PRIMARY KEY, cityname TEXT NOT NULL, pinyin TEXT NOT NULL, hot INTEGER NOT NULL,
                     latitude REAL NOT NULL, longitude REAL NOT NULL);
CREATE TABLE brands (brandid INTEGER PRIMARY KEY, brandname TEXT NOT NULL, pinyin TEXT NOT NULL, brandurl TEXT NOT NULL);
CREATE TABLE dealers (distributorid INTEGER PRIMARY KEY, cityid INTEGER NOT NULL, disshopname TEXT NOT NULL,
                      disaddress TEXT NOT NULL, disstarrate TEXT NOT NULL, hadpay INTEGER NOT NULL,
                      usertype INTEGER NOT NULL, brandid INTEGER NOT NULL, needs TEXT NOT NULL, chief TEXT NOT NULL,
                      phone TEXT NOT NULL, usernamehx TEXT NOT NULL, latitude REAL NOT NULL, longitude REAL NOT NULL);
CREATE TABLE mates (userid INTEGER PRIMARY KEY, cityid INTEGER NOT NULL, nickname TEXT NOT NULL, avator TEXT NOT NULL,
                    reqbrandid INTEGER NOT NULL, reqbrandname TEXT NOT NULL, reqtype INTEGER NOT NULL,
                    ischat INTEGER NOT NULL, bgurl TEXT NOT NULL, latitude REAL NOT NULL, longitude REAL NOT NULL);
CREATE TABLE products (saleproductid INTEGER PRIMARY KEY, productid INTEGER NOT NULL, distributorid INTEGER NOT NULL,
                       producttype INTEGER NOT NULL, productname TEXT NOT NULL, price TEXT NOT NULL,
                       carprice TEXT NOT NULL, intention TEXT NOT NULL, extra INTEGER NOT NULL, carurl TEXT NOT NULL);
CREATE TABLE accounts (userid INTEGER PRIMARY KEY, username TEXT NOT NULL UNIQUE, phone TEXT NOT NULL,
                       password TEXT NOT NULL, nickname TEXT NOT NULL, usertype TEXT NOT NULL, cityid TEXT NOT NULL,
                       avator TEXT NOT NULL, usernamehx TEXT NOT NULL, latitude REAL, longitude REAL,
                       bgurl TEXT NOT NULL DEFAULT '');
CREATE TABLE sessions (tokenid TEXT PRIMARY KEY, userid INTEGER NOT NULL, expires REAL NOT NULL);
CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE uploads (id INTEGER PRIMARY KEY, userid INTEGER NOT NULL, path TEXT NOT NULL UNIQUE,
                      contenttype TEXT NOT NULL, bytes TEXT NOT NULL);
CREATE TABLE feedback (id INTEGER PRIMARY KEY, userid INTEGER NOT NULL, content TEXT NOT NULL, created REAL NOT NULL);
CREATE TABLE params (productid INTEGER NOT NULL, position INTEGER NOT NULL, deparamname TEXT NOT NULL,
                     deparamvalue TEXT NOT NULL, PRIMARY KEY (productid, position));
CREATE TABLE carts (cartsid INTEGER PRIMARY KEY, userid INTEGER NOT NULL, saleproductid INTEGER NOT NULL,
                    counts INTEGER NOT NULL, added REAL NOT NULL);
CREATE TABLE orders (ordersid INTEGER PRIMARY KEY, userid INTEGER NOT NULL, ordernum TEXT NOT NULL,
                     createtime TEXT NOT NULL, state INTEGER NOT NULL, productstate INTEGER NOT NULL DEFAULT 0,
                     saleproductid INTEGER NOT NULL, mounts INTEGER NOT NULL, intention TEXT NOT NULL,
                     orderalipay TEXT NOT NULL DEFAULT '');
CREATE TABLE refunds (ordersid INTEGER PRIMARY KEY, userid INTEGER NOT NULL, count INTEGER NOT NULL,
                      money TEXT NOT NULL, type INTEGER NOT NULL, accounts TEXT NOT NULL, grounds TEXT NOT NULL,
                      state INTEGER NOT NULL);
CREATE TABLE comments (id INTEGER PRIMARY KEY, userid INTEGER NOT NULL, productid INTEGER NOT NULL,
                       distributorid INTEGER NOT NULL, content TEXT NOT NULL, created REAL NOT NULL);
CREATE TABLE merchantinfo (userid INTEGER PRIMARY KEY, distributorname TEXT NOT NULL, names TEXT NOT NULL,
                           phone TEXT NOT NULL, cityid INTEGER NOT NULL, address TEXT NOT NULL,
                           descripts TEXT NOT NULL, operaterange TEXT NOT NULL, shopimageurl TEXT NOT NULL,
                           licenseiurl TEXT NOT NULL, state TEXT NOT NULL, submitted REAL NOT NULL);
CREATE TABLE friends (maillistid INTEGER PRIMARY KEY AUTOINCREMENT, friendid INTEGER NOT NULL UNIQUE,
                      userid INTEGER NOT NULL, frienduserid INTEGER NOT NULL, usernamehx TEXT NOT NULL,
                      username TEXT NOT NULL, nickname TEXT NOT NULL, avator TEXT NOT NULL,
                      UNIQUE (userid, frienduserid));
CREATE TABLE topics (carmatetopicid INTEGER PRIMARY KEY, userid INTEGER NOT NULL, protype INTEGER NOT NULL,
                     brandid INTEGER NOT NULL, content TEXT NOT NULL, imgs TEXT NOT NULL,
                     topicisgood INTEGER NOT NULL, createtime TEXT NOT NULL);
CREATE TABLE topiccomments (id INTEGER PRIMARY KEY, topicid INTEGER NOT NULL, userid INTEGER NOT NULL,
                            content TEXT NOT NULL, createtime TEXT NOT NULL);
CREATE TABLE topicpraises (topicid INTEGER NOT NULL, userid INTEGER NOT NULL, PRIMARY KEY (topicid, userid));
CREATE TABLE activities (activityid INTEGER PRIMARY KEY, activityname TEXT NOT NULL, content TEXT NOT NULL,
                         createtime TEXT NOT NULL, activityimg TEXT NOT NULL, istop INTEGER NOT NULL,
                         reqtype INTEGER NOT NULL, brandid INTEGER NOT NULL);
CREATE TABLE mateprofiles (userid INTEGER PRIMARY KEY, username TEXT NOT NULL, usernamehx TEXT NOT NULL);
)";

// Every failure comes back as an error that names the fixture, so a broken file can be found from
// the server's start-up message. The shape of the document is left to the caller: load() insists
// on a list, while the ads are taken as they come.
base::Result<json> readFixture(const std::filesystem::path& dir, const char* name) {
  std::ifstream in(dir / name, std::ios::binary);
  if (!in) { return base::Error{1, fmt::format("missing fixture {}", (dir / name).string())}; }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, a syntax error yields a discarded value instead of a throw. An empty file
  // ends up there too, since no text is not a JSON document.
  json doc = json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) { return base::Error{1, fmt::format("fixture {} is not JSON", name)}; }
  return doc;
}

using Param = Database::Param;

// Fixture values as the table wants them; a fixture with a wrong type is reported.
Param field(const json& row, const char* key) {
  // A missing key and an explicit null are treated alike, and find() on a row that is no object
  // also gives end(). Whether null is acceptable is then decided by the column's constraints.
  const auto it = row.find(key);
  if (it == row.end() || it->is_null()) { return nullptr; }
  // Must come before is_number(), which is true for integers as well: ids would otherwise pass
  // through double and lose exactness above 2^53.
  if (it->is_number_integer()) { return it->get<std::int64_t>(); }
  if (it->is_number()) { return it->get<double>(); }
  if (it->is_string()) { return it->get<std::string>(); }
  // Lists, objects and booleans are kept as their JSON text: a list of two strings is stored as
  // ["a","b"], and true as the word true, not as 1.
  return it->dump();
}

// Inserts each row of one fixture with a single statement text built from `columns`. Table and
// column names are pasted into the SQL because SQLite cannot bind identifiers, so they must come
// from constants in the code; the values are bound. There is no transaction here: rows inserted
// before a failing one stay until the caller rolls back.
base::Status load(Database& db, const std::filesystem::path& dir, const char* file, const char* table,
                  std::initializer_list<const char*> columns) {
  auto doc = readFixture(dir, file);
  if (!doc.ok()) { return doc.error(); }
  if (!doc.value().is_array()) { return base::Error{1, fmt::format("fixture {} is not a list", file)}; }
  std::string names, marks;
  for (const char* c : columns) {
    names += (names.empty() ? "" : ", ") + std::string(c);
    marks += marks.empty() ? "?" : ", ?";
  }
  // For topicpraises with the columns topicid and userid this gives "INSERT INTO topicpraises
  // (topicid, userid) VALUES (?, ?)".
  std::string sql = fmt::format("INSERT INTO {} ({}) VALUES ({})", table, names, marks);
  for (const auto& row : doc.value()) {
    std::vector<Param> params;
    // The parameters follow the order of `columns`, which is also the order of the names in the
    // statement; a key missing from the row still takes its place as null, so later values do not
    // shift.
    for (const char* c : columns) { params.push_back(field(row, c)); }
    if (auto status = db.exec(sql, params); !status.ok()) {
      return base::Error{1, fmt::format("fixture {}: {}", file, status.error().text)};
    }
  }
  return base::Ok{};
}

// The password digest the app signs in to chat with, from what accounts.password keeps:
// a typed password, or "md5:" and the digest; none for an account nobody can sign in as.
std::optional<std::string> chatDigest(const std::string& stored) {
  // Follows the same two forms that login() in ops/Account.cpp compares against, so one password
  // serves for both the app and the chat. A stored "123456" is hashed here, while "md5:" followed
  // by 32 hexadecimal digits is used without its first 4 characters.
  constexpr std::string_view kDigest = "md5:";
  if (stored.starts_with(kDigest)) {
    std::string digest = stored.substr(kDigest.size());
    // A malformed digest means no chat sign-in; it is not hashed as if it were a typed password.
    if (digest.size() != 32 || digest.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      return std::nullopt;
    }
    return digest;
  }
  // Without this check the empty text would be hashed like any other and give a well-formed
  // digest, and the account would get a chat sign-in.
  if (stored.empty()) { return std::nullopt; }
  return crypto::md5Hex(stored);
}

// Declared ahead because open() calls it; the definition follows in the reopened unnamed
// namespace, which is the same one within this source file.
base::Status fill(Database& db, const std::filesystem::path& fixtureDir);

}  // namespace

// What happens to the file depends on user_version: 0 means fill it, provided it has no tables;
// kStoreVersion means use it unchanged; anything else is refused. The journal mode is set before
// fill() begins its transaction, because SQLite cannot switch to WAL inside one.
base::Result<std::unique_ptr<Database>> Store::open(const std::filesystem::path& dbPath,
                                                    const std::filesystem::path& fixtureDir, bool reset,
                                                    ChatAccountList& later) {
  if (reset) {
    std::error_code ignored;
    // SQLite finds its side files by name, so a log or journal left from the old database could be
    // taken as belonging to the new one. They go together with the main file, before it is opened.
    // A name that does not exist is no error.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      std::filesystem::remove(dbPath.string() + suffix, ignored);
    }
  }
  auto opened = Database::open(dbPath.string());
  if (!opened.ok()) { return opened.error(); }
  auto db = std::move(opened.value());
  // A write-ahead log: a crash or kill keeps what was committed, and readers beside the
  // server (a test, sqlite3) do not block it.
  auto mode = db->query("PRAGMA journal_mode = WAL");
  if (!mode.ok()) { return mode.error(); }
  auto version = db->query("PRAGMA user_version");
  if (!version.ok()) { return version.error(); }
  // SQLite reports 0 for a file that never had the version set, which covers a file just created.
  const std::int64_t found = version.value().empty() ? 0 : Database::integer(version.value()[0][0]);
  if (found == 0) {
    auto tables = db->query("SELECT COUNT(*) FROM sqlite_master");
    if (!tables.ok()) { return tables.error(); }
    // Version 0 with something in the schema is a database the sandbox did not fill, so it is left
    // untouched. A fill that failed cannot cause this, as its tables are rolled back with it.
    if (Database::integer(tables.value()[0][0]) != 0) {
      return base::Error{1, fmt::format("{} holds other data; give --reset to start afresh", dbPath.string())};
    }
    // On failure fill() returns with its transaction open, so the rollback is done here. Its own
    // result is dropped in favour of the first error, and there may be nothing to roll back if
    // BEGIN was what failed. The file then stays at version 0 without tables, and the next start
    // can fill it without a reset.
    if (auto s = fill(*db, fixtureDir); !s.ok()) {
      (void)db->script("ROLLBACK");
      return s.error();
    }
  } else if (found != kStoreVersion) {
    return base::Error{1, fmt::format("{} was made by another sandbox; give --reset to start afresh", dbPath.string())};
  }
  // The chat server may be new even when the data is not: every account is (re)made.
  auto accounts = db->query(
      "SELECT usernamehx, password, userid IN (SELECT userid FROM mates) FROM accounts WHERE usernamehx != '' "
      "ORDER BY userid");
  if (!accounts.ok()) { return accounts.error(); }
  // The query's third column is 1 when the account's userid is also in mates and 0 otherwise; 1
  // sends the row to `later`, 0 to `now`.
  ChatAccountList now;
  // The caller's list is replaced, not added to.
  later.clear();
  for (const auto& row : accounts.value()) {
    auto digest = chatDigest(Database::text(row[1]));
    // An account without a usable digest gets no chat account, even though it has a chat name.
    if (!digest) { continue; }
    (Database::integer(row[2]) ? later : now).emplace_back(Database::text(row[0]), *digest);
  }
  createChatAccounts(now);
  return db;
}

namespace {

// Opens a transaction and closes it only on success: an early return leaves it for open() to roll
// back. The rows of mates, mateprofiles and accounts must be in place before the step that turns
// car mates into accounts.
base::Status fill(Database& db, const std::filesystem::path& fixtureDir) {
  if (auto s = db.script("BEGIN"); !s.ok()) { return s.error(); }
  if (auto s = db.script(kSchema); !s.ok()) { return s.error(); }
  // `columns` only refers to its array, which lives as long as `tables` below; a Table copied out
  // to outlive it would be left with a dangling list.
  struct Table {
    const char* file;
    const char* table;
    std::initializer_list<const char*> columns;
  };
  // Each column name is used twice, as the key in the JSON row and as the column in the table, so
  // the two must be spelled alike. The schema declares no foreign keys, so the entries need no
  // particular order among themselves.
  const Table tables[] = {
      {"cities.json", "cities", {"cityid", "cityname", "pinyin", "hot", "latitude", "longitude"}},
      {"brands.json", "brands", {"brandid", "brandname", "pinyin", "brandurl"}},
      {"dealers.json",
       "dealers",
       {"distributorid", "cityid", "disshopname", "disaddress", "disstarrate", "hadpay", "usertype", "brandid", "needs",
        "chief", "phone", "usernamehx", "latitude", "longitude"}},
      {"mates.json",
       "mates",
       {"userid", "cityid", "nickname", "avator", "reqbrandid", "reqbrandname", "reqtype", "ischat", "bgurl",
        "latitude", "longitude"}},
      {"products.json",
       "products",
       {"saleproductid", "productid", "distributorid", "producttype", "productname", "price", "carprice", "intention",
        "extra", "carurl"}},
      {"accounts.json",
       "accounts",
       {"userid", "username", "phone", "password", "nickname", "usertype", "cityid", "avator", "usernamehx"}},
      {"params.json", "params", {"productid", "position", "deparamname", "deparamvalue"}},
      {"carts.json", "carts", {"cartsid", "userid", "saleproductid", "counts", "added"}},
      {"orders.json",
       "orders",
       {"ordersid", "userid", "ordernum", "createtime", "state", "productstate", "saleproductid", "mounts", "intention",
        "orderalipay"}},
      {"refunds.json", "refunds", {"ordersid", "userid", "count", "money", "type", "accounts", "grounds", "state"}},
      {"merchantinfo.json",
       "merchantinfo",
       {"userid", "distributorname", "names", "phone", "cityid", "address", "descripts", "operaterange", "shopimageurl",
        "licenseiurl", "state", "submitted"}},
      {"friends.json",
       "friends",
       {"maillistid", "friendid", "userid", "frienduserid", "usernamehx", "username", "nickname", "avator"}},
      {"topics.json",
       "topics",
       {"carmatetopicid", "userid", "protype", "brandid", "content", "imgs", "topicisgood", "createtime"}},
      {"topiccomments.json", "topiccomments", {"id", "topicid", "userid", "content", "createtime"}},
      {"topicpraises.json", "topicpraises", {"topicid", "userid"}},
      {"activities.json",
       "activities",
       {"activityid", "activityname", "content", "createtime", "activityimg", "istop", "reqtype", "brandid"}},
      {"mateprofiles.json", "mateprofiles", {"userid", "username", "usernamehx"}},
  };
  for (const auto& t : tables) {
    // "orders.json" and then each "orders-<area>.json", so each screen area keeps its own rows.
    std::vector<std::string> files{t.file};
    // For "orders.json" the stem is "orders-": "orders-refund.json" matches, while "orders.json"
    // itself and "ordersold.json" do not. The base file is thus not loaded twice.
    const std::string stem = std::filesystem::path(t.file).stem().string() + "-";
    std::vector<std::string> extra;
    for (const auto& entry : std::filesystem::directory_iterator(fixtureDir)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(stem) && entry.path().extension() == ".json") { extra.push_back(name); }
    }
    // A directory is listed in no defined order; sorting makes every fill insert the rows in the
    // same sequence.
    std::sort(extra.begin(), extra.end());
    files.insert(files.end(), extra.begin(), extra.end());
    for (const auto& file : files) {
      // The base file must exist even if it is only an empty list, while area files are optional.
      // They share one table, so an id used in two of them breaks the primary key and ends the
      // fill.
      if (auto s = load(db, fixtureDir, file.c_str(), t.table, t.columns); !s.ok()) { return s.error(); }
    }
  }
  // Each account's standing token, so a walk can start logged in without a login.
  auto accounts = readFixture(fixtureDir, "accounts.json");
  // Read a second time because the token is not a column of accounts, so load() passed over it.
  if (!accounts.ok()) { return accounts.error(); }
  for (const auto& a : accounts.value()) {
    if (!a.contains("token") || !a["token"].is_string()) { continue; }
    // The expiry of 1e18 also marks the session as a standing one: logout() deletes only rows with
    // expires below 1e17. A session from login() expires a week after the current time in seconds,
    // far below that bound, and can be ended.
    if (auto s = db.exec("INSERT INTO sessions (tokenid, userid, expires) VALUES (?, ?, 1e18)",
                         {a["token"].get<std::string>(), field(a, "userid")});
        !s.ok()) {
      return s.error();
    }
  }
  auto ads = readFixture(fixtureDir, "ads.json");
  if (!ads.ok()) { return ads.error(); }
  // The ads are stored whole as one JSON text under the key 'ads', without a check of their shape.
  if (auto s = db.exec("INSERT INTO settings (key, value) VALUES ('ads', ?)", {ads.value().dump()}); !s.ok()) {
    return s.error();
  }
  // The car mates are members like any other: each can sign in with its phone number,
  // and chat when it has a chat name.
  if (auto s = db.exec("INSERT OR IGNORE INTO accounts (userid, username, phone, password, nickname, usertype, "
                       "cityid, avator, usernamehx, bgurl) "
                       "SELECT m.userid, p.username, p.username, ?, m.nickname, '1', CAST(m.cityid AS TEXT), "
                       "m.avator, p.usernamehx, m.bgurl FROM mates m JOIN mateprofiles p ON p.userid = m.userid",
                       {std::string(kMatePassword)});
      !s.ok()) {
    // Clashes do not lead here: with OR IGNORE, a mate whose userid or username is already in
    // accounts is skipped and the existing account stays. A mate without a row in mateprofiles is
    // left out by the join.
    return s.error();
  }
  if (auto s = db.script(fmt::format("PRAGMA user_version = {}; COMMIT", kStoreVersion)); !s.ok()) { return s.error(); }
  return base::Ok{};
}

}  // namespace

}  // namespace sandbox
