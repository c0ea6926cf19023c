#pragma once

#include "Platform/ui/GestureRecognizer.hpp"

namespace ui {

/// Recognises a finger that travels at least 30 points in one of the allowed
/// directions, mostly straight (the sideways drift at most half the travel).
class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  // Direction bits as the original's.
  static constexpr unsigned kDirectionRight = 1u << 0;
  static constexpr unsigned kDirectionLeft = 1u << 1;
  static constexpr unsigned kDirectionUp = 1u << 2;
  static constexpr unsigned kDirectionDown = 1u << 3;
  static constexpr double kMinimumTravel = 30;

  static std::shared_ptr<SwipeGestureRecognizer> create();
  template <class T, class Method>
  static std::shared_ptr<SwipeGestureRecognizer> create(const std::shared_ptr<T>& target, std::string action,
                                                        Method method) {
    auto recognizer = create();
    recognizer->addTarget(target, std::move(action), method);
    return recognizer;
  }

  static constexpr base::ClassInfo kClass{"SwipeGestureRecognizer", &GestureRecognizer::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Right unless set.
  unsigned direction() const { return direction_; }
  void setDirection(unsigned direction) { direction_ = direction; }

  void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
  void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
  void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;

 protected:
  SwipeGestureRecognizer() = default;

 private:
  unsigned direction_ = kDirectionRight;
  Point start_;
};

}  // namespace ui
