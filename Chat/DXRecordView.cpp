/*
 * Builds the recording overlay and keeps its level picture in step with the microphone. Touch down
 * starts a repeating timer; each tick reads the recorder's level, turns it into a picture name and
 * swaps the image. Either touch up stops the timer, while the drag calls change only the hint, so
 * metering goes on while the finger is outside the button.
 */
#include "Chat/DXRecordView.hpp"

#include "Chat/VXCDDeviceManager.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/Timer.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"

#include <fmt/format.h>

namespace {

constexpr const char* kRecordViewUpCancelKey = "message.toolBar.record.upCancel";
constexpr const char* kRecordViewLoosenCancelKey = "message.toolBar.record.loosenCancel";
constexpr int kRecordViewSteps = 18;  // pictures 002 to 019, one per 0.05 of level
constexpr double kRecordViewStep = 0.05;

}  // namespace

std::shared_ptr<DXRecordView> DXRecordView::create(const ui::Rect& frame) {
  // The constructor is protected, so std::make_shared could not reach it from here.
  auto view = std::shared_ptr<DXRecordView>(new DXRecordView(frame));
  view->build();
  return view;
}

DXRecordView::DXRecordView(const ui::Rect& frame) : ui::View(frame) {}

DXRecordView::~DXRecordView() {
  stopTimer();
}

void DXRecordView::build() {
  const double w = bounds().width();
  const double h = bounds().height();

  // The background is a sibling of the picture and label, not their parent, so its 0.6 alpha
  // leaves them fully opaque. It is added first to lie beneath them.
  auto background = ui::View::create(ui::Rect(0, 0, w, h));
  background->setBackgroundColor(ui::Color::gray());
  background->layer().setCornerRadius(5);
  background->setClipsToBounds(true);
  background->setAlpha(0.6);
  addSubview(background);

  recordAnimationView_ = ui::ImageView::create(ui::Rect(10, 0, w - 20, h - 10));
  addSubview(recordAnimationView_);
  showPicture(pictureNameForLevel(0));

  // Overlaps the picture's lower edge: with h = 140 the picture spans 0 to 130 and the label 110
  // to 135. Being added last keeps the hint on top.
  textLabel_ = ui::Label::create(ui::Rect(5, h - 30, w - 10, 25));
  textLabel_->setTextAlignment(ui::TextAlignment::center);
  textLabel_->setBackgroundColor(ui::Color::clear());
  textLabel_->setText(base::Bundle::localizedString(kRecordViewUpCancelKey));
  textLabel_->setFont(ui::Font::system(13));
  textLabel_->setTextColor(ui::Color::white());
  textLabel_->layer().setCornerRadius(5);
  textLabel_->setClipsToBounds(true);
  addSubview(textLabel_);
}

void DXRecordView::recordButtonTouchDown() {
  base::assertMainThread();
  textLabel_->setText(base::Bundle::localizedString(kRecordViewUpCancelKey));
  textLabel_->setBackgroundColor(ui::Color::clear());
  // Ends any earlier timer first, so a repeated touch down cannot leave two running.
  stopTimer();
  // The timer holds the overlay weakly: an overlay dropped while metering stops it.
  timer_ = base::Timer::create(kMeterInterval, /*repeats=*/true, [weak = base::weakSelf(this)] {
    if (auto self = weak.lock()) { self->setVoiceImage(); }
  });
}

void DXRecordView::recordButtonTouchUpInside() {
  stopTimer();
}

void DXRecordView::recordButtonTouchUpOutside() {
  stopTimer();
}

void DXRecordView::recordButtonDragInside() {
  textLabel_->setText(base::Bundle::localizedString(kRecordViewUpCancelKey));
  textLabel_->setBackgroundColor(ui::Color::clear());
}

void DXRecordView::recordButtonDragOutside() {
  textLabel_->setText(base::Bundle::localizedString(kRecordViewLoosenCancelKey));
  textLabel_->setBackgroundColor(ui::Color::red());
}

void DXRecordView::setVoiceImage() {
  showPicture(pictureNameForLevel(0));
  const double level = VXCDDeviceManager::sharedInstance()->vxPeekRecorderVoiceMeter();
  showPicture(pictureNameForLevel(level));
}

bool DXRecordView::isMetering() const {
  return timer_ && timer_->isValid();
}

std::string DXRecordView::pictureNameForLevel(double level) {
  int number = 1;
  if (level > 0) {
    // Stands when no threshold matches, so levels above 0.9, even beyond 1, take the last picture.
    // For 0.12, the steps 0.05 and 0.10 are too low, 0.15 matches at k = 3, and the result is
    // picture 004.
    number = kPictureCount;
    for (int k = 1; k <= kRecordViewSteps; ++k) {
      // The thresholds are compared as the products they are, so 0.05 itself stays on
      // the lower picture.
      if (level <= kRecordViewStep * k) {
        number = k + 1;
        break;
      }
    }
  }
  return fmt::format("VoiceSearchFeedback{:03d}", number);
}

void DXRecordView::showPicture(const std::string& name) {
  // Skips the image lookup when the picture is already showing.
  if (name == pictureName_) { return; }
  pictureName_ = name;
  recordAnimationView_->setImage(ui::Image::named(name));
}

void DXRecordView::stopTimer() {
  if (timer_) {
    timer_->invalidate();
    timer_.reset();
  }
}
