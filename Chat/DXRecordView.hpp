#pragma once

#include "Platform/ui/View.hpp"

#include <memory>
#include <string>

namespace base {
class Timer;
}  // namespace base
namespace ui {
class ImageView;
class Label;
}  // namespace ui

/// The overlay shown while the record button is held: a translucent grey square with a
/// level picture that follows the microphone twenty times a second and a hint line on
/// how to cancel (red while the finger is outside the button). The tool bar forwards the
/// record button's touches to it. Main thread only.
class DXRecordView : public ui::View {
 public:
  static constexpr double kMeterInterval = 0.05;
  static constexpr int kPictureCount = 20;

  // initWithFrame:
  static std::shared_ptr<DXRecordView> create(const ui::Rect& frame = {});
  ~DXRecordView() override;

  static constexpr base::ClassInfo kClass{"DXRecordView", &ui::View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::shared_ptr<ui::ImageView>& recordAnimationView() const { return recordAnimationView_; }
  const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }

  // Starts a new level timer (every 0.05 s) and shows the "release to send" hint.
  void recordButtonTouchDown();
  // Both stop the level timer.
  void recordButtonTouchUpInside();
  void recordButtonTouchUpOutside();
  void recordButtonDragInside();
  // The hint turns red and tells that letting go cancels.
  void recordButtonDragOutside();
  // One tick: reads the recorder's level and shows its picture.
  void setVoiceImage();
  // Whether the level timer runs.
  bool isMetering() const;

  // The picture name for a level from 0 to 1: "VoiceSearchFeedback001" for 0 or less,
  // "...002" up to 0.05, one step per 0.05 above, "...020" above 0.9. A level exactly on
  // a step takes the lower picture.
  static std::string pictureNameForLevel(double level);
  // The name of the picture shown now.
  const std::string& currentPictureName() const { return pictureName_; }

 protected:
  explicit DXRecordView(const ui::Rect& frame);

 private:
  void build();
  void showPicture(const std::string& name);
  void stopTimer();

  std::shared_ptr<base::Timer> timer_;
  std::shared_ptr<ui::ImageView> recordAnimationView_;
  std::shared_ptr<ui::Label> textLabel_;
  std::string pictureName_;
};
