#pragma once

#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/GestureRecognizer.hpp"

namespace ui {

/// Begins when a finger stays down for minimumPressDuration (0.5 s on the run-loop
/// clock) within allowableMovement (10 points); then reports changes while it moves and
/// ends when it lifts. Lifting or moving away earlier fails it.
class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  static std::shared_ptr<LongPressGestureRecognizer> create();
  template <class T, class Method>
  static std::shared_ptr<LongPressGestureRecognizer> create(const std::shared_ptr<T>& target, std::string action,
                                                            Method method) {
    auto recognizer = create();
    recognizer->addTarget(target, std::move(action), method);
    return recognizer;
  }
  ~LongPressGestureRecognizer() override;

  static constexpr base::ClassInfo kClass{"LongPressGestureRecognizer", &GestureRecognizer::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  double minimumPressDuration() const { return minimumPressDuration_; }
  void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
  double allowableMovement() const { return allowableMovement_; }
  void setAllowableMovement(double points) { allowableMovement_ = points; }

  void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
  void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
  void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
  void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override;
  void reset() override;

 protected:
  LongPressGestureRecognizer() = default;

 private:
  double minimumPressDuration_ = 0.5;
  double allowableMovement_ = 10;
  Point start_;
  base::CancelHandle timer_;
};

}  // namespace ui
