#pragma once

#include "Platform/sdk/InvocationLog.hpp"
#include "Platform/sdk/ShareTypes.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

class StandInSheet;

/// Hears how a share sheet goes, on the main thread: a platform chosen (at most once),
/// then finished (exactly once per sheet).
class ShareSheetObserver {
 public:
  virtual ~ShareSheetObserver() = default;
  // Before the platform's share starts; changes to data are what gets shared.
  virtual void onSharePlatformChosen(const SharePlatform& /*platform*/, ShareData& /*data*/) {}
  virtual void onShareFinished(const ShareResponse& /*response*/) {}
};

/// The social sharing service: registration, a share sheet, direct posts and platform
/// logins. Nothing leaves the machine: the test or the run mode decides how each share
/// and login ends (cancelled unless told otherwise), and every call is recorded. With
/// its screens on (a person or a script can answer them) the share sheet shows the
/// platforms and 取消, and a login without a preset outcome shows the platform's
/// authorisation: the social accounts given to the service, and 取消; the choice is the
/// service's answer.
/// Completions and sheet events run on a later turn of the main run loop, each
/// completion exactly once. Main-thread only.
class SharingService : public std::enable_shared_from_this<SharingService> {
 public:
  using Completion = std::function<void(const ShareResponse& response)>;

  static std::shared_ptr<SharingService> create();
  ~SharingService();

  void setShareAppKey(const std::string& appKey);
  void setShareLogging(bool enabled);
  void configureWeChatShare(const std::string& appId, const std::string& appSecret, const std::string& url);
  void configureQQShare(const std::string& appId, const std::string& appKey, const std::string& url);
  // True for a URL coming back from a configured platform: its scheme is the WeChat
  // app id, "tencent" with the QQ app id, or "wb" with the sharing app key.
  bool handleShareURL(const std::string& url);

  // The default share data, changed in place by the app before a share.
  ShareContent& shareContent() { return content_; }

  // A sheet offering the platforms; a sheet still shown is dismissed first.
  void presentShareSheet(const std::string& appKey, const std::string& text, const std::string& image,
                         std::vector<SharePlatform> platforms, std::weak_ptr<ShareSheetObserver> observer);
  void postToPlatforms(std::vector<SharePlatform> platforms, const std::string& content, const std::string& image,
                       Completion completion);
  // On success the platform's account is in account(platform) when the completion runs.
  void platformLogin(const SharePlatform& platform, Completion completion);
  std::optional<SocialAccount> account(const SharePlatform& platform) const;

  // Whether sheets and authorisations show on screen.
  void setShowsScreens(bool shows) { showsScreens_ = shows; }
  // The accounts an authorisation offers, whatever the platform.
  void setSocialAccounts(std::vector<SocialAccount> accounts) { socialAccounts_ = std::move(accounts); }
  // Where those accounts come from when they must be fetched: asked once, when the first
  // authorisation is about to show, which shows when `done` brings them (the run mode asks
  // its server then, not at launch).
  using AccountsSource = std::function<void(std::function<void(std::vector<SocialAccount>)> done)>;
  void setSocialAccountsSource(AccountsSource source) { accountsSource_ = std::move(source); }
  const std::vector<SocialAccount>& socialAccounts() const { return socialAccounts_; }
  bool isAuthorisationShown() const;
  // Answers the waiting authorisation as the user would: the account with that user id
  // signs in (one not offered is a new account without a name), or nullopt cancels.
  // False when none waits or the id is empty.
  bool answerAuthorisation(const std::optional<std::string>& userId);
  // The name a person reads for a platform ("微信好友").
  static std::string platformTitle(const SharePlatform& platform);

  // Outcomes, set by tests and the run mode.
  void setLoginOutcome(const SharePlatform& platform, int responseCode, SocialAccount account = {});
  void setPostOutcome(int responseCode) { postOutcome_ = responseCode; }
  // How every following sheet ends by itself; without one a sheet stays shown until
  // chooseSharePlatform or dismissShareSheet.
  void setShareSheetOutcome(SharePlatform platform, int responseCode);
  bool isShareSheetShown() const { return sheet_.has_value(); }
  // The user picks a platform of the shown sheet; false when none is shown or it does
  // not offer that platform.
  bool chooseSharePlatform(const SharePlatform& platform, int responseCode);
  // The user closes the shown sheet: finished with kShareCancelled.
  void dismissShareSheet();

  /// One finished share: where, what, and how it ended.
  struct Share {
    SharePlatform platform;
    ShareData data;
    ShareContent content;
    int responseCode = kShareCancelled;
  };
  const std::vector<Share>& shares() const { return shares_; }
  const InvocationLog& calls() const { return calls_; }

 private:
  struct Sheet {
    std::vector<SharePlatform> platforms;
    ShareData data;
    std::weak_ptr<ShareSheetObserver> observer;
  };
  struct LoginOutcome {
    int responseCode = kShareCancelled;
    SocialAccount account;
  };
  SharingService() = default;
  void showShareSheet();
  void finishLogin(const SharePlatform& platform, int responseCode, const SocialAccount& account,
                   Completion completion);

  InvocationLog calls_;
  std::string appKey_;
  bool logging_ = false;
  std::string weChatAppId_;
  std::string qqAppId_;
  ShareContent content_;
  std::optional<Sheet> sheet_;
  std::optional<std::pair<SharePlatform, int>> sheetOutcome_;
  std::map<SharePlatform, LoginOutcome> loginOutcomes_;
  int postOutcome_ = kShareCancelled;
  std::map<SharePlatform, SocialAccount> accounts_;
  std::vector<Share> shares_;
  bool showsScreens_ = false;
  std::vector<SocialAccount> socialAccounts_;
  AccountsSource accountsSource_;
  std::shared_ptr<StandInSheet> sheetScreen_;
  // The authorisation on screen and whom it answers.
  std::shared_ptr<StandInSheet> loginScreen_;
  SharePlatform loginPlatform_;
  Completion loginCompletion_;
  bool loginWaiting_ = false;
};

}  // namespace sdk
