#pragma once

#include "Platform/ui/ModalAlert.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class AlertView;
class TextField;

// Numbered as the original's.
enum class AlertViewStyle { defaultStyle = 0, secureTextInput = 1, plainTextInput = 2, loginAndPasswordInput = 3 };

/// What an alert tells its delegate; all optional.
class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void clickedButtonAtIndex(AlertView& alert, long index) {
    (void)alert;
    (void)index;
  }
  virtual void willPresentAlertView(AlertView& alert) { (void)alert; }
  virtual void didPresentAlertView(AlertView& alert) { (void)alert; }
  virtual void willDismissWithButtonIndex(AlertView& alert, long index) {
    (void)alert;
    (void)index;
  }
  virtual void didDismissWithButtonIndex(AlertView& alert, long index) {
    (void)alert;
    (void)index;
  }
  // Asked when the alert shows and after each change of its text fields.
  virtual bool alertViewShouldEnableFirstOtherButton(AlertView& alert) {
    (void)alert;
    return true;
  }
};

/// The system alert: a title, a message, buttons (the cancel button first, index 0,
/// when a cancel title is given), and for the input styles one or two text fields (the
/// first takes the focus when the alert shows). Centred on the screen over a dimmed
/// window when rendered. The delegate is held weakly; an alert may be its own delegate.
class AlertView : public ModalAlert {
 public:
  static constexpr double kWidth = 270;

  static std::shared_ptr<AlertView> create(std::string title, std::string message,
                                           std::weak_ptr<AlertViewDelegate> delegate = {},
                                           std::optional<std::string> cancelButtonTitle = std::nullopt,
                                           std::vector<std::string> otherButtonTitles = {});

  static constexpr base::ClassInfo kClass{"AlertView", &ModalAlert::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::string& message() const { return message_; }
  void setMessage(std::string message) { message_ = std::move(message); }
  std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // Without a cancel button the first button; kNoButton without other buttons.
  long firstOtherButtonIndex() const;

  AlertViewStyle alertViewStyle() const { return style_; }
  // Makes the style's text fields (a secure one for secure input and the password).
  void setAlertViewStyle(AlertViewStyle style);
  // Null out of range (and always for the default style).
  std::shared_ptr<TextField> textFieldAtIndex(size_t index) const;

  void show();

  void layoutSubviews() override;
  void renderContent(ImageContext& context) const override;

 protected:
  AlertView();
  void notifyClicked(long index) override;
  void notifyWillPresent() override;
  void notifyDidPresent() override;
  void notifyWillDismiss(long index) override;
  void notifyDidDismiss(long index) override;
  void buildPanel() override;
  void willHide() override;

 private:
  void updateFirstOtherButton();
  // The buttons in display order (others first, cancel last; side by side for two).
  std::vector<long> displayOrder() const;

  std::string message_;
  std::weak_ptr<AlertViewDelegate> delegate_;
  AlertViewStyle style_ = AlertViewStyle::defaultStyle;
  std::vector<std::shared_ptr<TextField>> fields_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> messageLabel_;
  double buttonsTop_ = 0;
};

}  // namespace ui
