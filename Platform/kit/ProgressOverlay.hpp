#pragma once

#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/View.hpp"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class ActivityIndicator;
class Label;

enum class ProgressOverlayMode {
  indeterminate = 0,  // a spinner above the label
  text = 1,           // the label alone
};

/// A dark rounded box over a view with a spinner and a label, or the label alone: the
/// app's toasts and loading spinners. The overlay covers the view it is added to and,
/// unless user interaction is turned off, takes the touches meant for it; the box sits
/// in the middle, moved down by yOffset. The label is a real Label subview and the
/// spinner a real ActivityIndicator, so tests find what the user sees in the tree.
///
/// Showing and hiding animated fade the overlay over kAnimationDuration on the run-loop
/// clock: the alpha changes at once, a hidden overlay leaves its view (when
/// removeFromSuperViewOnHide) at the end of the fade. Without animation it leaves at
/// once. Each overlay's delayed hide only ever hides that overlay.
class ProgressOverlay : public View {
 public:
  static constexpr double kAnimationDuration = 0.3;
  static constexpr double kDefaultMargin = 20;

  // An overlay as big as the view's bounds, following its size; not added, not shown.
  static std::shared_ptr<ProgressOverlay> create(const std::shared_ptr<View>& view);
  // Made for the view, added on top of its subviews and shown.
  static std::shared_ptr<ProgressOverlay> showAddedTo(const std::shared_ptr<View>& view, bool animated);
  // Hides every overlay among the view's subviews (shown or not) and has each removed
  // from the view when hidden. Answers how many there were.
  static size_t hideAllForView(const std::shared_ptr<View>& view, bool animated);
  // The overlays among the view's subviews, back to front (hidden ones included).
  static std::vector<std::shared_ptr<ProgressOverlay>> allForView(const View& view);
  // The front-most overlay of the view, or null.
  static std::shared_ptr<ProgressOverlay> forView(const View& view);

  static constexpr base::ClassInfo kClass{"ProgressOverlay", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  ProgressOverlayMode mode() const { return mode_; }
  void setMode(ProgressOverlayMode mode);
  const std::string& labelText() const;
  void setLabelText(std::string text);
  const Font& labelFont() const;
  void setLabelFont(const Font& font);
  // Space between the box's edge and what it shows.
  double margin() const { return margin_; }
  void setMargin(double margin);
  // How far the box's centre sits below the overlay's centre (negative: above).
  double yOffset() const { return yOffset_; }
  void setYOffset(double offset);
  bool removeFromSuperViewOnHide() const { return removeOnHide_; }
  void setRemoveFromSuperViewOnHide(bool remove) { removeOnHide_ = remove; }

  // Showing cancels a pending delayed hide. Showing twice changes nothing more.
  void show(bool animated);
  // Hiding cancels a pending delayed hide; hiding a hidden overlay still removes it
  // when asked to (so a hide-all clears overlays hidden earlier).
  void hide(bool animated);
  // Hides after `delay` seconds on the run-loop clock (0 or less: at the next turn).
  // A later hide or show cancels it; so does a new delayed hide.
  void hide(bool animated, double delay);
  // Shown and not hidden since.
  bool isShowing() const { return showing_; }
  // Whether the last show or hide was animated.
  bool lastChangeAnimated() const { return lastAnimated_; }

  // The box in the overlay's coordinates.
  Rect boxFrame() const { return box_; }
  const std::shared_ptr<Label>& label() const { return label_; }
  const std::shared_ptr<ActivityIndicator>& indicator() const { return indicator_; }

  void layoutSubviews() override;
  void renderContent(ImageContext& context) const override;

 protected:
  explicit ProgressOverlay(const Rect& frame);

 private:
  void build();
  void finishHide(unsigned generation);

  ProgressOverlayMode mode_ = ProgressOverlayMode::indeterminate;
  double margin_ = kDefaultMargin;
  double yOffset_ = 0;
  bool removeOnHide_ = false;
  bool showing_ = false;
  bool lastAnimated_ = false;
  unsigned generation_ = 0;  // bumped by every show and hide, so a stale fade-out ends nothing
  base::CancelHandle delayedHide_;
  std::shared_ptr<ActivityIndicator> indicator_;
  std::shared_ptr<Label> label_;
  Rect box_;
};

}  // namespace ui
