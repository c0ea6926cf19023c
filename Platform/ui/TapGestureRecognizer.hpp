#pragma once

#include "Platform/ui/GestureRecognizer.hpp"

namespace ui {

/// Recognises a finger that goes down and up without moving more than 10 points; with
/// numberOfTapsRequired > 1, the touch that ends the n-th quick tap in one place.
class TapGestureRecognizer : public GestureRecognizer {
 public:
  static std::shared_ptr<TapGestureRecognizer> create();
  template <class T, class Method>
  static std::shared_ptr<TapGestureRecognizer> create(const std::shared_ptr<T>& target, std::string action,
                                                      Method method) {
    auto recognizer = create();
    recognizer->addTarget(target, std::move(action), method);
    return recognizer;
  }

  static constexpr base::ClassInfo kClass{"TapGestureRecognizer", &GestureRecognizer::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  int numberOfTapsRequired() const { return taps_; }
  void setNumberOfTapsRequired(int taps) { taps_ = taps < 1 ? 1 : taps; }
  int numberOfTouchesRequired() const { return 1; }

  void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
  void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
  void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;

 protected:
  TapGestureRecognizer() = default;

 private:
  int taps_ = 1;
  Point start_;
};

}  // namespace ui
