#pragma once

#include "Platform/ui/GestureRecognizer.hpp"

namespace ui {

/// Begins once a finger has moved 10 points, reports each further move as a change and
/// ends when it lifts; the translation is measured from where the finger went down.
class PanGestureRecognizer : public GestureRecognizer {
 public:
  static constexpr double kHysteresis = 10;

  static std::shared_ptr<PanGestureRecognizer> create();
  template <class T, class Method>
  static std::shared_ptr<PanGestureRecognizer> create(const std::shared_ptr<T>& target, std::string action,
                                                      Method method) {
    auto recognizer = create();
    recognizer->addTarget(target, std::move(action), method);
    return recognizer;
  }

  static constexpr base::ClassInfo kClass{"PanGestureRecognizer", &GestureRecognizer::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // In `view`'s coordinates (null: the window's); a view's transform scales it.
  Point translationInView(const View* view) const;
  // Makes the current translation read as `translation`.
  void setTranslation(Point translation, const View* view);
  // Points per second between the last two moves (zero when no time passed).
  Point velocityInView(const View* view) const;

  void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
  void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
  void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;

 protected:
  PanGestureRecognizer() = default;

 private:
  Point start_;  // window coordinates
  Point previous_;
  double previousTime_ = 0;
  double time_ = 0;
};

}  // namespace ui
