#pragma once

#include "tools/sandbox/Call.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

/// Whether an operation needs the caller's session ("userid" + "tokenid" of a live login).
enum class Access {
  open,     // anybody; a session is read when one is sent and live
  session,  // an unknown or expired session answers −899
};

/// The operations the sandbox answers, by api ("/commons/home/Home.quenx?behavior=getCityList",
/// relative to the context path). Each area adds its own in one file under ops/.
class Operations {
 public:
  using Run = std::function<Reply(Call&)>;
  struct Operation {
    Access access = Access::open;
    Run run;
  };

  void add(std::string api, Access access, Run run);
  const Operation* find(std::string_view api) const;

  // Web pages the app opens in its browser: a GET of the path (relative to the context
  // path, without the query); the query's fields are the call's fields. The page's
  // HTML, or nothing for "not found" (404).
  using PageRun = std::function<std::optional<std::string>(Call&)>;
  void addPage(std::string path, PageRun run);
  const PageRun* findPage(std::string_view path) const;
  const std::map<std::string, Operation, std::less<>>& all() const { return byApi_; }

 private:
  std::map<std::string, Operation, std::less<>> byApi_;
  std::map<std::string, PageRun, std::less<>> pages_;
};

// What walks read and the app never asks (GET, outside the context path): the SMS codes
// sent to a number ("?username=").
inline constexpr std::string_view kSandboxCodes = "/sandbox/codes";

// One of a dealer's news items (the index from 0): what its list row and its page say,
// and its picture's and page's paths (relative to the context path). None past the last.
struct DealerNews {
  std::string title;
  std::string content;
  std::string topic;  // the title without the dealer's name
  std::string picture;
  std::string page;
};
std::optional<DealerNews> dealerNews(Database& db, const std::string& dealerId, int index);

// One per area, in ops/<Area>.cpp.
void addAccountOperations(Operations& ops);
void addHomeOperations(Operations& ops);
void addDealerOperations(Operations& ops);
void addProfileOperations(Operations& ops);
void addRegisterOperations(Operations& ops);
void addSettingOperations(Operations& ops);
void addProductOperations(Operations& ops);
void addPriceIndexOperations(Operations& ops);
void addMerchantOperations(Operations& ops);
void addCartOperations(Operations& ops);
void addPaymentOperations(Operations& ops);
void addOrdersOperations(Operations& ops);
void addOrderDetailOperations(Operations& ops);
void addFriendOperations(Operations& ops);
void addTopicOperations(Operations& ops);
void addActivityOperations(Operations& ops);
void addPersonInfoOperations(Operations& ops);

// Every area's operations.
Operations allOperations();

}  // namespace sandbox
