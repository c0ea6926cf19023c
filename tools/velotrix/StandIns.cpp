/*
 * Puts the app's outside services into a mode where a script or a person answers them, and carries
 * out the commands that give those answers. enableScreens() switches the payment, sharing and
 * social services over and installs the source of social accounts, which is run later, on demand.
 * handle() matches a command by name, checks its arguments, acts on the services or the
 * application and wraps the result in an Outcome. Both work on the shared APPManager, so what one
 * sets up the other acts on.
 */
#include "tools/velotrix/StandIns.hpp"

#include "AppCore/APPManager.hpp"
#include "AppCore/HttpManager.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/net/Transport.hpp"
#include "Platform/sdk/PaymentService.hpp"
#include "Platform/sdk/QQService.hpp"
#include "Platform/sdk/SharingService.hpp"
#include "Platform/sdk/WeChatApi.hpp"
#include "Platform/ui/Application.hpp"

#include <fmt/format.h>

namespace stand_ins {

namespace {

// Where the sandbox lists the social platforms' accounts.
constexpr const char* kSocialAccountsPath = "/sandbox/SocialAccounts.quenx?behavior=list";

// "resultStatus" as a whole number or its decimal text ("9000").
std::optional<int> paymentStatus(const Json& request) {
  // Gives 9000 for both 9000 and "9000", and nullopt for a missing key, -1, 100000, 90.5 or
  // "+9000".
  auto it = request.find("resultStatus");
  if (it == request.end()) { return std::nullopt; }
  if (it->is_number_integer()) {
    const auto v = it->get<long long>();
    if (v < 0 || v > 99999) { return std::nullopt; }
    return static_cast<int>(v);
  }
  if (!it->is_string()) { return std::nullopt; }
  const std::string text = *it;
  // At most five digits and nothing else: this keeps std::stoi from throwing or overflowing, and
  // holds text to the same 0 to 99999 range as numbers.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoi(text);
}

Outcome failure(std::string error, std::string message) {
  return Outcome{Json(), std::move(error), std::move(message)};
}

Outcome answered(Json value) {
  return Outcome{std::move(value), "", ""};
}

std::string stateName(ui::ApplicationState state) {
  switch (state) {
    case ui::ApplicationState::active:
      return "active";
    case ui::ApplicationState::inactive:
      return "inactive";
    case ui::ApplicationState::background:
      return "background";
  }
  return "";
}

Json notificationJson(const ui::LocalNotification& n) {
  Json out{{"alertBody", n.alertBody}, {"soundName", n.soundName}};
  // The key stays in the output without a badge number, as null, so a script can tell "none" from
  // 0.
  out["applicationIconBadgeNumber"] = n.applicationIconBadgeNumber ? Json(*n.applicationIconBadgeNumber) : Json();
  return out;
}

}  // namespace

void enableScreens(const std::string& baseUrl) {
  auto& services = *APPManager::shareManager();
  services.paymentService()->setShowsPaymentScreen(true);
  services.sharingService()->setShowsScreens(true);
  services.qqService()->setInstalled(true);
  // The full address is built here and kept by the lambda, so a later change of base URL does not
  // reach it. The transport is looked up at each request instead, so one that was replaced in
  // between is used.
  services.weChatApi()->setInstalled(true);
  // The accounts come through the app's own transport (so the app is busy until they are
  // in) when the first authorisation is about to show: a launch sends nothing for them.
  services.sharingService()->setSocialAccountsSource([url = baseUrl + kSocialAccountsPath](
                                                         std::function<void(std::vector<sdk::SocialAccount>)> done) {
    net::UrlRequest request;
    request.url = url;
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    net::TransferHandlers handlers;
    // Every path through this handler ends in done, with an empty list on failure, so whoever
    // waits for the accounts gets a reply.
    handlers.completion = [done = std::move(done)](base::Result<net::UrlResponse> reply) {
      std::vector<sdk::SocialAccount> accounts;
      // A failed transfer is turned into a failed parse result, so the one parsed.ok() test below
      // covers both network errors and bad JSON.
      auto parsed = reply.ok() ? base::Value::parseJson(reply.value().body) : base::Result<base::Value>(reply.error());
      if (parsed.ok() && parsed.value()["status"].integerValue() == 1) {
        const base::Value list = parsed.value()["data"];
        for (const auto& entry : list.items()) {
          // The openid is what socialLogin names an account by, so an entry without one is
          // dropped, while a missing nickname just becomes empty text.
          if (!entry["openid"].isText() || entry["openid"].text().empty()) { continue; }
          accounts.push_back({entry["openid"].text(), entry["nickname"].isText() ? entry["nickname"].text() : ""});
        }
      }
      done(std::move(accounts));  // none when the server has none to give
    };
    HttpManager::shareManager()->transport()->start(std::move(request), std::move(handlers));
  });
}

std::optional<Outcome> handle(const std::string& command, const Json& request) {
  auto& services = *APPManager::shareManager();
  auto app = ui::Application::sharedApplication();
  if (command == "payment") {
    auto status = paymentStatus(request);
    if (!status) {
      return failure("invalid argument", "\"resultStatus\" is a whole number (9000 paid, 6001 cancelled)");
    }
    auto payment = services.paymentService();
    // A payment waiting in the payment app ends now (handed back by URL); else the next
    // one is answered with it at once.
    const bool handedBack = payment->answerPendingPayment(*status);
    // The status is used once, either for the waiting payment or as a preset; setting both would
    // let this answer leak into the next payment.
    if (!handedBack) { payment->presetResult(*status); }
    return answered(Json{{"resultStatus", *status}, {"handedBack", handedBack}, {"preset", !handedBack}});
  }
  if (command == "socialLogin") {
    auto sharing = services.sharingService();
    auto account = request.find("account");
    const bool cancel = request.value("cancel", false);
    // Past this check account is a non-empty string unless cancel is set, which the get below
    // relies on. Arguments are checked before the screen, so a malformed request reports "invalid
    // argument" even when no login is waiting.
    if (!cancel && (account == request.end() || !account->is_string() || account->get<std::string>().empty())) {
      return failure("invalid argument", "give the social \"account\" (its openid) or \"cancel\": true");
    }
    if (!sharing->isAuthorisationShown()) { return failure("no such alert", "no social login is waiting"); }
    // nullopt stands for a cancelled login; with cancel set, a given account is ignored.
    sharing->answerAuthorisation(cancel ? std::nullopt : std::optional(account->get<std::string>()));
    return answered(true);
  }
  if (command == "background") {
    app->enterBackground();
    // The state is read back after the switch, so the reply shows what the application reports and
    // not what was asked for.
    return answered(Json{{"state", stateName(app->applicationState())}});
  }
  if (command == "foreground") {
    app->enterForeground();
    return answered(Json{{"state", stateName(app->applicationState())}});
  }
  if (command == "notifications") {
    Json delivered = Json::array();
    for (const auto& n : app->deliveredLocalNotifications()) { delivered.push_back(notificationJson(n)); }
    auto banner = app->banner();
    return answered(Json{{"delivered", delivered},
                         {"banner", banner ? Json(banner->alertBody) : Json()},
                         {"badge", app->applicationIconBadgeNumber()},
                         {"state", stateName(app->applicationState())}});
  }
  // Differs from a failure Outcome: the command is not known here, so the caller can still look
  // for it elsewhere.
  return std::nullopt;
}

}  // namespace stand_ins
