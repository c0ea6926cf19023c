#include "Platform/sdk/SharingService.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/sdk/AppUrl.hpp"
#include "Platform/sdk/StandInSheet.hpp"

#include <algorithm>

namespace sdk {

namespace {

base::Value platformList(const std::vector<SharePlatform>& platforms) {
  auto list = base::Value::array();
  for (const auto& platform : platforms) { list.append(platform); }
  return list;
}

// Changes only ASCII A to Z, whatever the locale: "WX12aB" becomes "wx12ab", and other bytes stay
// as they are.
std::string lowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') { c = static_cast<char>(c - 'A' + 'a'); }
  }
  return text;
}

}  // namespace

std::shared_ptr<SharingService> SharingService::create() {
  return std::shared_ptr<SharingService>(new SharingService());
}

// By now weak_from_this() yields an expired pointer, so the turn posted by finishLogin stores no
// account and only runs the completion, which it owns itself.
SharingService::~SharingService() {
  // A login still waiting for the user is given up.
  if (loginWaiting_) { finishLogin(loginPlatform_, kShareCancelled, {}, std::move(loginCompletion_)); }
}

void SharingService::setShareAppKey(const std::string& appKey) {
  base::assertMainThread();
  calls_.record("setShareAppKey", base::Value::dictionary({{"appKey", appKey}}));
  appKey_ = appKey;
}

void SharingService::setShareLogging(bool enabled) {
  base::assertMainThread();
  calls_.record("setShareLogging", base::Value::dictionary({{"enabled", enabled}}));
  logging_ = enabled;
}

void SharingService::configureWeChatShare(const std::string& appId, const std::string& appSecret,
                                          const std::string& url) {
  base::assertMainThread();
  calls_.record("configureWeChatShare",
                base::Value::dictionary({{"appId", appId}, {"appSecret", appSecret}, {"url", url}}));
  weChatAppId_ = appId;
}

void SharingService::configureQQShare(const std::string& appId, const std::string& appKey, const std::string& url) {
  base::assertMainThread();
  calls_.record("configureQQShare", base::Value::dictionary({{"appId", appId}, {"appKey", appKey}, {"url", url}}));
  qqAppId_ = appId;
}

// The configured ids are lower-cased before the comparison, so a QQ app id "12AB" matches the
// scheme "tencent12ab". Each id must be non-empty to count; otherwise an unset QQ id would claim
// the bare scheme "tencent".
bool SharingService::handleShareURL(const std::string& url) {
  base::assertMainThread();
  calls_.record("handleShareURL", base::Value::dictionary({{"url", url}}));
  auto scheme = AppUrl::parse(url).scheme;
  if (scheme.empty()) { return false; }
  return (!weChatAppId_.empty() && scheme == lowerCase(weChatAppId_)) ||
         (!qqAppId_.empty() && scheme == "tencent" + lowerCase(qqAppId_)) ||
         (!appKey_.empty() && scheme == "wb" + lowerCase(appKey_));
}

void SharingService::presentShareSheet(const std::string& appKey, const std::string& text, const std::string& image,
                                       std::vector<SharePlatform> platforms,
                                       std::weak_ptr<ShareSheetObserver> observer) {
  base::assertMainThread();
  calls_.record(
      "presentShareSheet",
      base::Value::dictionary(
          {{"appKey", appKey}, {"text", text}, {"hasImage", !image.empty()}, {"platforms", platformList(platforms)}}));
  if (sheet_) { dismissShareSheet(); }
  sheet_ = Sheet{std::move(platforms), ShareData{text, image}, std::move(observer)};
  // The sheet must already be in sheet_, because chooseSharePlatform checks the preset against its
  // platforms. A preset platform the sheet doesn't offer ends it as cancelled; an accepted one
  // empties sheet_, so no screen opens below.
  if (sheetOutcome_ && !chooseSharePlatform(sheetOutcome_->first, sheetOutcome_->second)) {
    dismissShareSheet();
    return;
  }
  if (sheet_ && showsScreens_) { showShareSheet(); }
}

std::string SharingService::platformTitle(const SharePlatform& platform) {
  if (platform == kShareWeChatTimeline) { return "微信朋友圈"; }
  if (platform == kShareWeChatSession) { return "微信好友"; }
  if (platform == kShareSina) { return "新浪微博"; }
  if (platform == kShareQQ) { return "QQ"; }
  return platform;
}

void SharingService::showShareSheet() {
  std::vector<std::string> titles;
  for (const auto& platform : sheet_->platforms) { titles.push_back(platformTitle(platform)); }
  // The choice is an index into the titles, so the callback keeps its own list in the same order;
  // sheet_ is emptied while the choice is handled.
  auto platforms = sheet_->platforms;
  // The screen is the service's own and goes with it, so its choice can reach it.
  sheetScreen_ = StandInSheet::show("分享到", std::move(titles), [this, platforms](std::optional<size_t> choice) {
    // Dropping the screen first keeps chooseSharePlatform and dismissShareSheet from calling
    // close() on a screen that has already answered.
    sheetScreen_.reset();
    if (choice) {
      chooseSharePlatform(platforms[*choice], kShareSuccess);
    } else {
      dismissShareSheet();
    }
  });
}

void SharingService::setShareSheetOutcome(SharePlatform platform, int responseCode) {
  sheetOutcome_ = std::make_pair(std::move(platform), responseCode);
}

// Taking the sheet out of sheet_ before posting means a second choice finds none and returns
// false, so the observer hears of one platform at most. The observer is told on the next turn and
// hears the end on the turn after.
bool SharingService::chooseSharePlatform(const SharePlatform& platform, int responseCode) {
  base::assertMainThread();
  if (!sheet_ || std::find(sheet_->platforms.begin(), sheet_->platforms.end(), platform) == sheet_->platforms.end()) {
    return false;
  }
  Sheet sheet = std::move(*sheet_);
  sheet_.reset();
  if (sheetScreen_) { std::exchange(sheetScreen_, nullptr)->close(); }
  base::RunLoop::main().post([weak = weak_from_this(), sheet, platform, responseCode]() mutable {
    if (auto observer = sheet.observer.lock()) { observer->onSharePlatformChosen(platform, sheet.data); }
    // Recorded after the observer has run, so the entry holds its changes to the data, and to
    // content_ if it edited the default share data. It is recorded even when the observer is gone.
    if (auto self = weak.lock()) { self->shares_.push_back({platform, sheet.data, self->content_, responseCode}); }
    // The share itself takes a turn; the observer hears its end after that.
    base::RunLoop::main().post([observer = sheet.observer, platform, responseCode] {
      if (auto o = observer.lock()) { o->onShareFinished(ShareResponse{responseCode, platform}); }
    });
  });
  return true;
}

void SharingService::dismissShareSheet() {
  base::assertMainThread();
  if (!sheet_) { return; }
  auto observer = sheet_->observer;
  sheet_.reset();
  if (sheetScreen_) { std::exchange(sheetScreen_, nullptr)->close(); }
  // The response carries an empty platform, and onSharePlatformChosen is not called on this path.
  base::RunLoop::main().post([observer] {
    if (auto o = observer.lock()) { o->onShareFinished(ShareResponse{kShareCancelled, {}}); }
  });
}

// Only the first platform is recorded and answered: for {sina, qq} with the default outcome, one
// share to sina with 5010. An empty list gives kShareFailed with an empty platform. The share is
// in shares_ before this returns, ahead of the completion.
void SharingService::postToPlatforms(std::vector<SharePlatform> platforms, const std::string& content,
                                     const std::string& image, Completion completion) {
  base::assertMainThread();
  calls_.record("postToPlatforms",
                base::Value::dictionary(
                    {{"platforms", platformList(platforms)}, {"content", content}, {"hasImage", !image.empty()}}));
  SharePlatform platform = platforms.empty() ? SharePlatform() : platforms.front();
  int code = platforms.empty() ? kShareFailed : postOutcome_;
  shares_.push_back({platform, ShareData{content, image}, content_, code});
  base::RunLoop::main().post([completion = std::move(completion), platform, code] {
    if (completion) { completion(ShareResponse{code, platform}); }
  });
}

// A preset outcome for the platform wins over the screen. With neither a preset nor screens, the
// default LoginOutcome ends the login as cancelled.
void SharingService::platformLogin(const SharePlatform& platform, Completion completion) {
  base::assertMainThread();
  calls_.record("platformLogin", base::Value::dictionary({{"platform", platform}}));
  // A login still on screen is given up for the new one.
  if (loginWaiting_) { answerAuthorisation(std::nullopt); }
  LoginOutcome outcome;
  if (auto found = loginOutcomes_.find(platform); found != loginOutcomes_.end()) {
    outcome = found->second;
  } else if (showsScreens_ && accountsSource_) {
    // The source is cleared before it is called, so the repeated platformLogin below goes on to
    // the screen instead of fetching again, even if the source answers within this call.
    auto source = std::move(accountsSource_);
    accountsSource_ = nullptr;
    source([weak = weak_from_this(), platform,
            completion = std::move(completion)](std::vector<SocialAccount> accounts) mutable {
      if (auto self = weak.lock()) {
        self->setSocialAccounts(std::move(accounts));
        self->platformLogin(platform, std::move(completion));
      }
    });
    return;
  } else if (showsScreens_) {
    std::vector<std::string> titles;
    for (const auto& account : socialAccounts_) {
      // A name "Li" with id "u1" shows as "Li（u1）"; without a name the id stands alone. The order
      // matches socialAccounts_, which the choice indexes.
      titles.push_back(account.userName.empty() ? account.userId : account.userName + "（" + account.userId + "）");
    }
    loginPlatform_ = platform;
    loginCompletion_ = std::move(completion);
    loginWaiting_ = true;
    // The screen is the service's own and goes with it, so its choice can reach it.
    loginScreen_ = StandInSheet::show(
        platformTitle(platform) + " 授权登录\n选择登录的帐号", std::move(titles), [this](std::optional<size_t> choice) {
          loginScreen_.reset();
          answerAuthorisation(choice ? std::optional(socialAccounts_[*choice].userId) : std::nullopt);
        });
    return;
  }
  finishLogin(platform, outcome.responseCode, outcome.account, std::move(completion));
}

// The account is stored before the completion runs, so the completion can already read it through
// account(). Any code but kShareSuccess leaves an earlier account for the platform in place. The
// completion runs even if the service has gone.
void SharingService::finishLogin(const SharePlatform& platform, int responseCode, const SocialAccount& account,
                                 Completion completion) {
  base::RunLoop::main().post(
      [weak = weak_from_this(), completion = std::move(completion), platform, responseCode, account] {
        if (auto self = weak.lock(); self && responseCode == kShareSuccess) { self->accounts_[platform] = account; }
        if (completion) { completion(ShareResponse{responseCode, platform}); }
      });
}

bool SharingService::isAuthorisationShown() const {
  return loginWaiting_;
}

// An empty id is refused before anything changes, so the login goes on waiting. Otherwise
// loginWaiting_ is cleared first, and a repeated answer returns false.
bool SharingService::answerAuthorisation(const std::optional<std::string>& userId) {
  base::assertMainThread();
  if (!loginWaiting_ || (userId && userId->empty())) { return false; }
  loginWaiting_ = false;
  std::optional<SocialAccount> chosen;
  if (userId) {
    auto found = std::find_if(socialAccounts_.begin(), socialAccounts_.end(),
                              [&](const SocialAccount& a) { return a.userId == *userId; });
    chosen = found == socialAccounts_.end() ? SocialAccount{*userId, ""} : *found;
  }
  if (loginScreen_) { std::exchange(loginScreen_, nullptr)->close(); }
  // The exchange leaves loginCompletion_ empty, so the service keeps nothing the completion
  // captured once it is handed on.
  finishLogin(loginPlatform_, chosen ? kShareSuccess : kShareCancelled, chosen.value_or(SocialAccount{}),
              std::exchange(loginCompletion_, nullptr));
  return true;
}

// Returns a copy of the account from the latest successful login, or nullopt if the platform has
// had none.
std::optional<SocialAccount> SharingService::account(const SharePlatform& platform) const {
  auto found = accounts_.find(platform);
  if (found == accounts_.end()) { return std::nullopt; }
  return found->second;
}

// Stays in force for later logins to this platform, which then skip the authorisation screen; a
// second call replaces the outcome.
void SharingService::setLoginOutcome(const SharePlatform& platform, int responseCode, SocialAccount account) {
  loginOutcomes_[platform] = LoginOutcome{responseCode, std::move(account)};
}

}  // namespace sdk
