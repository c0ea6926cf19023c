/*
 * Fills the base bubble with a speaker animation, the voice's length and a dot for unplayed
 * voices. create() builds the subviews and loads the frames of both sides; setModel() then picks
 * the images of one side and starts or stops the animation to match the model. layoutSubviews()
 * places the views by side, and a tap leaves through the base class's router event.
 */
#include "Chat/VXChatAudioBubbleView.hpp"

#include "Chat/MessageModel.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"

#include <fmt/format.h>

namespace {

constexpr double kAudioBubbleTimeFontSize = 14;
constexpr double kAudioBubbleSenderRightInset = 5;  // plus the 8-point padding
constexpr double kAudioBubbleTimeGap = 10;
constexpr double kAudioBubbleReceiverX = 13;
constexpr const char* kAudioBubbleSenderStillName = "chat_sender_audio_playing_full";
constexpr const char* kAudioBubbleReceiverStillName = "chat_receiver_audio_playing_full";
// The received side's frames have no underscore before the number; the names are the
// resources' own.
constexpr const char* kAudioBubbleSenderFrameNames[] = {
    "chat_sender_audio_playing_000", "chat_sender_audio_playing_001", "chat_sender_audio_playing_002",
    "chat_sender_audio_playing_003"};
constexpr const char* kAudioBubbleReceiverFrameNames[] = {
    "chat_receiver_audio_playing000", "chat_receiver_audio_playing001", "chat_receiver_audio_playing002",
    "chat_receiver_audio_playing003"};

// The array's size is deduced from the argument. Images that cannot be found are left out, so the
// result can be shorter than the list of names, or empty, but holds no null.
template <size_t N>
std::vector<ui::ImagePtr> audioBubbleFrames(const char* const (&names)[N]) {
  std::vector<ui::ImagePtr> frames;
  for (const char* name : names) {
    if (ui::ImagePtr image = ui::Image::named(name)) { frames.push_back(std::move(image)); }
  }
  return frames;
}

}  // namespace

std::shared_ptr<VXChatAudioBubbleView> VXChatAudioBubbleView::create(const ui::Rect& frame) {
  std::shared_ptr<VXChatAudioBubbleView> bubble(new VXChatAudioBubbleView(frame));
  // Called here and not in the constructor, because the base setup uses shared_from_this() and a
  // virtual call from a base constructor would not reach this class.
  bubble->setupSubviews();
  return bubble;
}

VXChatAudioBubbleView::VXChatAudioBubbleView(const ui::Rect& frame) : VXChatBaseBubbleView(frame) {}

void VXChatAudioBubbleView::setupSubviews() {
  // The base goes first so that its background lies beneath the views added here.
  VXChatBaseBubbleView::setupSubviews();
  animationImageView_ = ui::ImageView::create(ui::Rect(0, 0, kAnimationSide, kAnimationSide));
  animationImageView_->setAnimationDuration(kAnimationDuration);
  addSubview(animationImageView_);

  timeLabel_ = ui::Label::create(ui::Rect(0, 0, kTimeLabelWidth, kTimeLabelHeight));
  timeLabel_->setFont(ui::Font::boldSystem(kAudioBubbleTimeFontSize));
  timeLabel_->setTextAlignment(ui::TextAlignment::center);
  timeLabel_->setTextColor(ui::Color::gray());
  timeLabel_->setBackgroundColor(ui::Color::clear());
  addSubview(timeLabel_);

  isReadView_ = ui::View::create(ui::Rect(0, 0, kDotSide, kDotSide));
  // Half the side of 10 gives a radius of 5, which turns the square into a circle.
  isReadView_->layer().setCornerRadius(kDotSide / 2);
  isReadView_->setClipsToBounds(true);
  isReadView_->setBackgroundColor(ui::Color::red());
  addSubview(isReadView_);

  senderAnimationImages_ = audioBubbleFrames(kAudioBubbleSenderFrameNames);
  receiverAnimationImages_ = audioBubbleFrames(kAudioBubbleReceiverFrameNames);
}

void VXChatAudioBubbleView::setModel(std::shared_ptr<MessageModel> model) {
  // The base also returns on null, but its return would not stop the lines below from using
  // model_, which may still be null.
  if (!model) { return; }
  VXChatBaseBubbleView::setModel(std::move(model));
  // The cast cuts a fraction instead of rounding, so 12.7 would show as 12'.
  timeLabel_->setText(fmt::format("{}'", static_cast<int>(model_->time())));
  if (model_->isSender()) {
    isReadView_->setHidden(true);
    animationImageView_->setImage(ui::Image::named(kAudioBubbleSenderStillName));
    animationImageView_->setAnimationImages(senderAnimationImages_);
  } else {
    // Despite its name the view marks an unplayed voice, so it is hidden once the voice has been
    // played.
    isReadView_->setHidden(model_->isPlayed());
    animationImageView_->setImage(ui::Image::named(kAudioBubbleReceiverStillName));
    animationImageView_->setAnimationImages(receiverAnimationImages_);
  }
  // Comes last so that the animation starts with the frames of this side. The stop matters when a
  // bubble that was animating gets a model that is not playing.
  if (model_->isPlaying()) {
    startAudioAnimation();
  } else {
    stopAudioAnimation();
  }
}

void VXChatAudioBubbleView::startAudioAnimation() {
  animationImageView_->startAnimating();
}

void VXChatAudioBubbleView::stopAudioAnimation() {
  animationImageView_->stopAnimating();
}

// Does not call the base method, which would raise the general bubble event for the same tap as
// well.
void VXChatAudioBubbleView::bubbleViewPressed(const std::shared_ptr<ui::TapGestureRecognizer>& /*recognizer*/) {
  raiseRouterEvent(kRouterEventAudioBubbleTapEventName);
}

// Static, so it hides the base version instead of overriding it; callers must name this class to
// get this height.
double VXChatAudioBubbleView::heightForBubbleWithObject(const MessageModel& /*model*/) {
  return kBubbleHeight;
}

ui::Size VXChatAudioBubbleView::sizeThatFits(ui::Size /*size*/) const {
  return {kBubbleWidth, kBubbleHeight};
}

void VXChatAudioBubbleView::layoutSubviews() {
  VXChatBaseBubbleView::layoutSubviews();
  // At the fitted height of 41 this is (41 − 25) / 2 = 8, and timeY is 8 + 12.5 − 7.5 = 13, which
  // centres the label on the speaker.
  const double animationY = (bounds().height() - kAnimationSide) / 2;
  const double timeY = animationY + kAnimationSide / 2 - kTimeLabelHeight / 2;
  if (isSenderModel()) {
    // At width 81 the speaker starts at 81 − 5 − 25 − 8 = 43. The label then runs from 8 to 38,
    // leaving 5 points between them.
    double x = bounds().width() - kAudioBubbleSenderRightInset - kAnimationSide - kBubbleViewPadding;
    animationImageView_->setFrame(ui::Rect(x, animationY, kAnimationSide, kAnimationSide));
    timeLabel_->setFrame(ui::Rect(x - (kTimeLabelWidth + 5), timeY, kTimeLabelWidth, kTimeLabelHeight));
    // The dot needs no frame here, since setModel() hides it for sent voices.
    return;
  }
  // A bubble without a model also gets here, because isSenderModel() is then false, and so takes
  // the received layout and image.
  animationImageView_->setImage(ui::Image::named(kAudioBubbleReceiverStillName));
  animationImageView_->setFrame(ui::Rect(kAudioBubbleReceiverX, animationY, kAnimationSide, kAnimationSide));
  // Gives 13 + 25 + 10 = 48, so the label ends at 78.
  const double timeX = kAudioBubbleReceiverX + kAnimationSide + kAudioBubbleTimeGap;
  timeLabel_->setFrame(ui::Rect(timeX, timeY, kTimeLabelWidth, kTimeLabelHeight));
  // The dot is centred on the label's right end at the bubble's top edge: x from 73 to 83, y from
  // −5 to 5. It reaches past a bubble 81 wide, so clipping the bubble to its bounds would cut it.
  isReadView_->setFrame(ui::Rect(timeX + kTimeLabelWidth - kDotSide / 2, -kDotSide / 2, kDotSide, kDotSide));
}
