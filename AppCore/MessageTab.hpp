#pragma once

/// The message tab's root screen as other libraries reach it on the main tab bar (the
/// community builds it): the product detail shows a page, the chat-service events set
/// the pending-request count. Both load the screen's view first when it has none yet.
/// Main thread only.
class MessageTab {
 public:
  virtual ~MessageTab() = default;

  // The page of its container at `index` (0 = the conversation list), as a tap on its
  // title would show it.
  virtual void selectPage(long index) = 0;
  // The pending-request count on the friend page's red label; 0 hides the label.
  virtual void setUnapplyCount(long count) = 0;
};
