#pragma once

#include "Platform/ui/AttributedString.hpp"
#include "Platform/ui/Control.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"

#include <map>
#include <optional>
#include <string>

namespace ui {

enum class ButtonType { custom = 0, system = 1, detailDisclosure = 2, infoLight = 3, infoDark = 4, contactAdd = 5 };

/// A control with a title, an image and a background image for each state (normal,
/// highlighted, selected, disabled and their combinations). A state without its own
/// value shows the selected one (for selected combinations) or else the normal one.
/// The title and the image sit side by side (image first) in the content rect, placed
/// by the content alignments, each moved by its own edge insets; the title label and
/// the image view are real subviews, made on first use, that screens may restyle.
class Button : public Control {
 public:
  // A custom button.
  static std::shared_ptr<Button> create(const Rect& frame = {});
  static std::shared_ptr<Button> buttonWithType(ButtonType type);

  static constexpr base::ClassInfo kClass{"Button", &Control::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  ButtonType buttonType() const { return type_; }

  // Per-state values; nullopt / null removes the state's own value.
  void setTitle(std::optional<std::string> title, unsigned state = ControlState::kNormal);
  void setTitleColor(std::optional<Color> color, unsigned state = ControlState::kNormal);
  void setTitleShadowColor(std::optional<Color> color, unsigned state = ControlState::kNormal);
  void setImage(ImagePtr image, unsigned state = ControlState::kNormal);
  void setBackgroundImage(ImagePtr image, unsigned state = ControlState::kNormal);
  void setAttributedTitle(std::optional<AttributedString> title, unsigned state = ControlState::kNormal);
  // The value set for exactly that state, if any.
  std::optional<std::string> titleForState(unsigned state) const;
  std::optional<Color> titleColorForState(unsigned state) const;
  ImagePtr imageForState(unsigned state) const;
  ImagePtr backgroundImageForState(unsigned state) const;
  std::optional<AttributedString> attributedTitleForState(unsigned state) const;

  // What shows in the current state (after the fall-backs); "" when there is no title.
  std::string currentTitle() const;
  Color currentTitleColor() const;
  std::optional<Color> currentTitleShadowColor() const;
  ImagePtr currentImage() const;
  ImagePtr currentBackgroundImage() const;
  std::optional<AttributedString> currentAttributedTitle() const;

  std::shared_ptr<Label> titleLabel();
  std::shared_ptr<ImageView> imageView();

  EdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(EdgeInsets insets);
  EdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(EdgeInsets insets);
  EdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(EdgeInsets insets);
  bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
  void setAdjustsImageWhenHighlighted(bool adjusts) { adjustsImageWhenHighlighted_ = adjusts; }
  bool adjustsImageWhenDisabled() const { return adjustsImageWhenDisabled_; }
  void setAdjustsImageWhenDisabled(bool adjusts) { adjustsImageWhenDisabled_ = adjusts; }
  bool showsTouchWhenHighlighted() const { return showsTouchWhenHighlighted_; }
  void setShowsTouchWhenHighlighted(bool shows) { showsTouchWhenHighlighted_ = shows; }

  // Layout rects; override to place things differently.
  virtual Rect backgroundRectForBounds(const Rect& bounds) const;
  virtual Rect contentRectForBounds(const Rect& bounds) const;
  virtual Rect titleRectForContentRect(const Rect& contentRect) const;
  virtual Rect imageRectForContentRect(const Rect& contentRect) const;

  // The image and the title side by side plus the content insets.
  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;
  void renderContent(ImageContext& context) const override;

 protected:
  explicit Button(const Rect& frame, ButtonType type = ButtonType::custom);
  void stateDidChange() override;

 private:
  template <class T>
  using PerState = std::map<unsigned, T>;
  template <class T>
  std::optional<T> resolve(const PerState<T>& values) const;
  Size titleSize(double maxWidth) const;
  Size imageSize() const;
  void refreshContent();

  ButtonType type_;
  PerState<std::string> titles_;
  PerState<Color> titleColors_;
  PerState<Color> titleShadowColors_;
  PerState<ImagePtr> images_;
  PerState<ImagePtr> backgroundImages_;
  PerState<AttributedString> attributedTitles_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  EdgeInsets contentInsets_;
  EdgeInsets titleInsets_;
  EdgeInsets imageInsets_;
  bool adjustsImageWhenHighlighted_ = true;
  bool adjustsImageWhenDisabled_ = true;
  bool showsTouchWhenHighlighted_ = false;
};

}  // namespace ui
