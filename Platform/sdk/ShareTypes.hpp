#pragma once

#include <string>

namespace sdk {

/// A platform of the sharing service, by the name the app passes.
using SharePlatform = std::string;
inline const SharePlatform kShareWeChatTimeline = "wxtimeline";  // WeChat moments
inline const SharePlatform kShareWeChatSession = "wxsession";    // WeChat chats
inline const SharePlatform kShareSina = "sina";                  // Weibo
inline const SharePlatform kShareQQ = "qq";

// ShareResponse codes.
inline constexpr int kShareSuccess = 200;
inline constexpr int kShareCancelled = 5010;
inline constexpr int kShareFailed = 5050;

struct ShareResponse {
  int responseCode = kShareCancelled;
  SharePlatform platform;  // empty when the sheet was dismissed before a choice
};

/// A platform account after a platform login.
struct SocialAccount {
  std::string userId;
  std::string userName;
  bool operator==(const SocialAccount&) const = default;
};

struct ShareLink {
  std::string title;
  std::string url;
  bool operator==(const ShareLink&) const = default;
};

/// The service's default share data: the links shared to WeChat moments and chats.
struct ShareContent {
  ShareLink weChatTimeline;
  ShareLink weChatSession;
  bool operator==(const ShareContent&) const = default;
};

/// What one share sends; the sheet's observer may change it once a platform is chosen.
struct ShareData {
  std::string text;
  std::string image;  // encoded image bytes; empty for none
  bool operator==(const ShareData&) const = default;
};

}  // namespace sdk
