#pragma once

#include "Chat/DXFaceView.hpp"
#include "Platform/base/ObserverList.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/TextView.hpp"
#include "Platform/ui/View.hpp"

#include <memory>
#include <string>

namespace base {
struct Notification;
}  // namespace base
namespace ui {
class Button;
class ChatInputTextView;
class ImageView;
}  // namespace ui
class DXRecordView;

/// What the input tool bar tells its owner (the chat screen). Only the height call is
/// required; the bar skips didSendText unless answersDidSendText() says it is answered.
/// The recording calls carry the bar's record overlay.
class DXMessageToolBarDelegate {
 public:
  virtual ~DXMessageToolBarDelegate() = default;
  // After every change of the bar's height; the bottom edge has stayed.
  virtual void didChangeFrameToHeight(double toHeight) = 0;
  virtual void didStyleChangeToRecord(bool changedToRecord) { (void)changedToRecord; }
  virtual void inputTextViewDidBeginEditing(ui::ChatInputTextView& inputTextView) { (void)inputTextView; }
  virtual void inputTextViewWillBeginEditing(ui::ChatInputTextView& inputTextView) { (void)inputTextView; }
  // Without it the return key changes nothing and the emoji panel's send does nothing.
  virtual bool answersDidSendText() const { return false; }
  virtual void didSendText(const std::string& text) { (void)text; }
  // Declared for owners; the bar never sends it.
  virtual void didSendFace(const std::string& faceLocalPath) { (void)faceLocalPath; }
  virtual void didStartRecordingVoiceAction(const std::shared_ptr<ui::View>& recordView) { (void)recordView; }
  virtual void didCancelRecordingVoiceAction(const std::shared_ptr<ui::View>& recordView) { (void)recordView; }
  virtual void didFinishRecoingVoiceAction(const std::shared_ptr<ui::View>& recordView) { (void)recordView; }
  virtual void didDragOutsideAction(const std::shared_ptr<ui::View>& recordView) { (void)recordView; }
  virtual void didDragInsideAction(const std::shared_ptr<ui::View>& recordView) { (void)recordView; }
};

/// The chat screen's input bar: a control strip (voice/text switch, growing text input or
/// record button, emoji and more buttons) and below it, one at a time, the keyboard, the
/// emoji panel or the more panel. It grows upwards: its bottom edge stays where the owner
/// put it and its height is the strip's plus what shows below the strip. It sends nothing
/// itself; every result goes to its delegate. Controls are built when it first enters a
/// superview; panels and the record overlay the owner sets before then are kept.
/// Main thread only.
class DXMessageToolBar : public ui::View, public ui::TextViewDelegate, public DXFaceDelegate {
 public:
  static constexpr double kDefaultHeight = 46;
  static constexpr double kMinTextHeight = 36;
  static constexpr double kMaxTextHeight = 200;
  static constexpr int kStyleButtonTag = 0;
  static constexpr int kFaceButtonTag = 1;
  static constexpr int kMoreButtonTag = 2;

  // initWithFrame: the height is raised to 46 when smaller.
  static std::shared_ptr<DXMessageToolBar> create(const ui::Rect& frame);
  static double defaultHeight() { return kDefaultHeight; }
  ~DXMessageToolBar() override;

  static constexpr base::ClassInfo kClass{"DXMessageToolBar", &ui::View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // The height is raised to 46 when smaller.
  void setFrame(const ui::Rect& frame) override;

  // The view's end-editing (the keyboard goes), then the emoji and more buttons are
  // deselected and any panel is hidden.
  bool endEditing(bool force);
  // Ends a recording gesture without telling the delegate: the overlay stops metering and
  // leaves the screen.
  void cancelTouchRecord();

  std::shared_ptr<DXMessageToolBarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<DXMessageToolBarDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::shared_ptr<ui::Button>& recordButton() const { return recordButton_; }
  const ui::ImagePtr& toolbarBackgroundImage() const { return toolbarBackgroundImage_; }
  void setToolbarBackgroundImage(ui::ImagePtr image);
  const ui::ImagePtr& backgroundImage() const { return backgroundImage_; }
  void setBackgroundImage(ui::ImagePtr image);
  // The panels and the overlay; set before the bar enters a superview to replace the
  // defaults (the default more panel is of type 1, the default emoji panel reports to
  // the bar).
  const std::shared_ptr<ui::View>& moreView() const { return moreView_; }
  void setMoreView(std::shared_ptr<ui::View> view) { moreView_ = std::move(view); }
  const std::shared_ptr<ui::View>& faceView() const { return faceView_; }
  void setFaceView(std::shared_ptr<ui::View> view) { faceView_ = std::move(view); }
  const std::shared_ptr<ui::View>& recordView() const { return recordView_; }
  void setRecordView(std::shared_ptr<ui::View> view) { recordView_ = std::move(view); }
  const std::shared_ptr<ui::ChatInputTextView>& inputTextView() const { return inputTextView_; }
  double maxTextInputViewHeight() const { return maxTextInputViewHeight_; }
  // Lowered to 200 when larger.
  void setMaxTextInputViewHeight(double height);
  double version() const { return version_; }
  const std::shared_ptr<ui::ImageView>& toolbarBackgroundImageView() const { return toolbarBackgroundImageView_; }
  const std::shared_ptr<ui::ImageView>& backgroundImageView() const { return backgroundImageView_; }
  const std::shared_ptr<ui::View>& toolbarView() const { return toolbarView_; }
  const std::shared_ptr<ui::Button>& styleChangeButton() const { return styleChangeButton_; }
  const std::shared_ptr<ui::Button>& moreButton() const { return moreButton_; }
  const std::shared_ptr<ui::Button>& faceButton() const { return faceButton_; }
  bool isShowButtomView() const { return isShowButtomView_; }
  // The panel shown below the strip (the emoji or more panel), null for none or the keyboard.
  const std::shared_ptr<ui::View>& activityButtomView() const { return activityButtomView_; }

  // The style, emoji and more buttons' action (by tag).
  void buttonAction(const std::shared_ptr<ui::Button>& button);

  // ui::TextViewDelegate: the bar is its text input's delegate.
  bool textViewShouldBeginEditing(ui::TextView& textView) override;
  void textViewDidBeginEditing(ui::TextView& textView) override;
  void textViewDidEndEditing(ui::TextView& textView) override;
  bool shouldChangeTextInRange(ui::TextView& textView, ui::TextRange range, const std::string& text) override;
  void textViewDidChange(ui::TextView& textView) override;

  // DXFaceDelegate: the emoji panel's picks, deletes and sends.
  using DXFaceDelegate::selectedFacialView;
  void selectedFacialView(const std::string& str, bool isDelete) override;
  void sendFace() override;

 protected:
  explicit DXMessageToolBar(const ui::Rect& frame);
  void willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview) override;

 private:
  void setupConfigure();
  void setupSubviews();
  void keyboardWillChangeFrame(const base::Notification& notification);
  // Fits the strip to the text's height (36 to maxTextInputViewHeight).
  void willShowInputTextViewToHeight(double toHeight);
  double measuredTextHeight() const;
  void textGrowth();
  // Shows why and answers true when the text is longer than a message may carry.
  bool refuseTooLong(const std::string& text);
  // Shows `height` below the strip, keeping the bottom edge.
  void willShowBottomHeight(double bottomHeight);
  // Shows the panel (null: none) below the strip in place of the active one.
  void willShowBottomView(const std::shared_ptr<ui::View>& bottomView);
  void setInputHidden(bool recordMode);
  void recordButtonTouchDown();
  void recordButtonTouchUpOutside();
  void recordButtonTouchUpInside();
  void recordDragOutside();
  void recordDragInside();
  std::shared_ptr<DXRecordView> recordOverlay() const;
  std::shared_ptr<DXMessageToolBar> selfPtr();

  std::weak_ptr<DXMessageToolBarDelegate> delegate_;
  std::shared_ptr<ui::Button> recordButton_;
  ui::ImagePtr toolbarBackgroundImage_;
  ui::ImagePtr backgroundImage_;
  std::shared_ptr<ui::View> moreView_;
  std::shared_ptr<ui::View> faceView_;
  std::shared_ptr<ui::View> recordView_;
  std::shared_ptr<ui::ChatInputTextView> inputTextView_;
  double maxTextInputViewHeight_ = kMaxTextHeight;
  double version_ = 0;
  std::shared_ptr<ui::ImageView> toolbarBackgroundImageView_;
  std::shared_ptr<ui::ImageView> backgroundImageView_;
  std::shared_ptr<ui::View> toolbarView_;
  std::shared_ptr<ui::Button> styleChangeButton_;
  std::shared_ptr<ui::Button> moreButton_;
  std::shared_ptr<ui::Button> faceButton_;
  bool isShowButtomView_ = false;
  std::shared_ptr<ui::View> activityButtomView_;
  double previousTextViewContentHeight_ = 0;
  base::Subscription keyboardObservation_;
};
