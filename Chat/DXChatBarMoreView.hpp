#pragma once

#include "Platform/ui/View.hpp"

#include <memory>

namespace ui {
class Button;
}  // namespace ui

class DXChatBarMoreView;

/// What the more panel tells the chat screen, one call per button.
class DXChatBarMoreViewDelegate {
 public:
  virtual ~DXChatBarMoreViewDelegate() = default;
  virtual void moreViewTakePicAction(DXChatBarMoreView& moreView) = 0;
  virtual void moreViewPhotoAction(DXChatBarMoreView& moreView) = 0;
  virtual void moreViewLocationAction(DXChatBarMoreView& moreView) = 0;
  virtual void moreViewAudioCallAction(DXChatBarMoreView& moreView) = 0;
  virtual void moreViewVideoCallAction(DXChatBarMoreView& moreView) = 0;
};

/// The more panel below the tool bar's control strip: a row of 50 × 50 picture buttons
/// (album, location, camera; type 0 adds audio and video call) whose taps go to the
/// delegate. Its background is clear; owners paint it. Height 80 for type 1, 150 for
/// type 0, the frame's own for any other type.
class DXChatBarMoreView : public ui::View {
 public:
  static constexpr double kButtonSize = 50;

  // initWithFrame:typw:
  static std::shared_ptr<DXChatBarMoreView> create(const ui::Rect& frame, int type);

  static constexpr base::ClassInfo kClass{"DXChatBarMoreView", &ui::View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  std::shared_ptr<DXChatBarMoreViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<DXChatBarMoreViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // Null for the buttons the type leaves out; videoButton is never made.
  const std::shared_ptr<ui::Button>& photoButton() const { return photoButton_; }
  const std::shared_ptr<ui::Button>& takePicButton() const { return takePicButton_; }
  const std::shared_ptr<ui::Button>& locationButton() const { return locationButton_; }
  const std::shared_ptr<ui::Button>& videoButton() const { return videoButton_; }
  const std::shared_ptr<ui::Button>& audioCallButton() const { return audioCallButton_; }
  const std::shared_ptr<ui::Button>& videoCallButton() const { return videoCallButton_; }

  // The buttons' actions: each tells the delegate, when one is set.
  void photoAction();
  void locationAction();
  void takePicAction();
  void takeAudioCallAction();
  void takeVideoCallAction();

 protected:
  explicit DXChatBarMoreView(const ui::Rect& frame);

 private:
  void setupSubviewsForType(int type);
  std::shared_ptr<ui::Button> makeButton(ui::Point origin, const char* image, const char* selectedImage,
                                         const char* actionName, void (DXChatBarMoreView::*action)());

  std::weak_ptr<DXChatBarMoreViewDelegate> delegate_;
  std::shared_ptr<ui::Button> photoButton_;
  std::shared_ptr<ui::Button> takePicButton_;
  std::shared_ptr<ui::Button> locationButton_;
  std::shared_ptr<ui::Button> videoButton_;
  std::shared_ptr<ui::Button> audioCallButton_;
  std::shared_ptr<ui::Button> videoCallButton_;
};
