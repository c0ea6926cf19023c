#pragma once

#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Geometry.hpp"
#include "Platform/ui/Image.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class View;

/// An animation added to a layer under a key: a property animation (key path, from and
/// to as the caller describes them) or a transition ("push", "fade", "moveIn",
/// "reveal" with a subtype such as "fromRight"). Nothing moves on screen; the layer
/// keeps it for its duration, then drops it and reports the stop.
struct LayerAnimation {
  std::string keyPath;  // "transform.rotation", "position", ... (empty for a transition)
  std::string type;     // a transition's type, empty for a property animation
  std::string subtype;  // a transition's direction
  std::string timing;   // "linear", "easeIn", "easeOut", "easeInEaseOut", "default"
  double duration = 0.25;
  double repeatCount = 0;  // infinity or a huge count: kept until removed
  bool removedOnCompletion = true;
  // Called once: true after the duration, false when removed or replaced before.
  std::function<void(bool finished)> didStop;
};

/// The drawing properties of a view: corner radius, border, clipping, shadow, a
/// contents image, a mask image, a transform and the named animations. Owned by its
/// view; geometry (frame, bounds, position) lives on the view.
class Layer {
 public:
  explicit Layer(View& view) : view_(view) {}
  ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius) { cornerRadius_ = radius; }
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width) { borderWidth_ = width; }
  const Color& borderColor() const { return borderColor_; }
  void setBorderColor(const Color& color) { borderColor_ = color; }

  // Clips the contents and the sublayers to the bounds (rounded by the corner radius);
  // the same switch as View::clipsToBounds.
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool masks) { masksToBounds_ = masks; }

  // The shadow shows when its opacity is above 0; it follows the shape of what the
  // layer draws.
  const Color& shadowColor() const { return shadowColor_; }
  void setShadowColor(const Color& color) { shadowColor_ = color; }
  double shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(double opacity) { shadowOpacity_ = opacity; }
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size offset) { shadowOffset_ = offset; }
  double shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(double radius) { shadowRadius_ = radius; }

  // An image drawn stretched over the bounds, under the view's own content.
  const ImagePtr& contents() const { return contents_; }
  void setContents(ImagePtr image) { contents_ = std::move(image); }
  // Only where this image is opaque does the layer show (stretched over the bounds).
  const ImagePtr& mask() const { return mask_; }
  void setMask(ImagePtr image) { mask_ = std::move(image); }

  // The same transform as View::transform.
  AffineTransform transform() const;
  void setTransform(const AffineTransform& transform);
  // The view's alpha.
  double opacity() const;
  void setOpacity(double opacity);

  // Adds under `key` (an empty key gets a unique one), replacing the one there. The
  // duration is recorded in AnimationLog.
  void addAnimation(LayerAnimation animation, std::string key);
  // The animation under `key` while it runs, else null.
  const LayerAnimation* animationForKey(std::string_view key) const;
  std::vector<std::string> animationKeys() const;
  void removeAnimationForKey(std::string_view key);
  void removeAllAnimations();

 private:
  struct Running {
    LayerAnimation animation;
    base::CancelHandle end;
  };
  void finish(const std::string& key, bool finished);

  View& view_;
  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  Color borderColor_ = Color::black();
  bool masksToBounds_ = false;
  Color shadowColor_ = Color::black();
  double shadowOpacity_ = 0;
  Size shadowOffset_{0, -3};
  double shadowRadius_ = 3;
  ImagePtr contents_;
  ImagePtr mask_;
  std::map<std::string, Running, std::less<>> animations_;
  int unnamed_ = 0;
};

}  // namespace ui
