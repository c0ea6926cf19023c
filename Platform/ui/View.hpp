#pragma once

#include "Platform/ui/Color.hpp"
#include "Platform/ui/Geometry.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/Layer.hpp"
#include "Platform/ui/Responder.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class GestureRecognizer;
class ImageContext;

/// Which of a view's margins and sizes follow its superview's size changes (bit values
/// as the original's, so stored masks keep their meaning).
struct Autoresizing {
  static constexpr unsigned kNone = 0;
  static constexpr unsigned kFlexibleLeftMargin = 1u << 0;
  static constexpr unsigned kFlexibleWidth = 1u << 1;
  static constexpr unsigned kFlexibleRightMargin = 1u << 2;
  static constexpr unsigned kFlexibleTopMargin = 1u << 3;
  static constexpr unsigned kFlexibleHeight = 1u << 4;
  static constexpr unsigned kFlexibleBottomMargin = 1u << 5;
};

/// How content (an image view's image, drawn contents) sits in the bounds.
enum class ContentMode {
  scaleToFill = 0,
  scaleAspectFit = 1,
  scaleAspectFill = 2,
  redraw = 3,
  center = 4,
  top = 5,
  bottom = 6,
  left = 7,
  right = 8,
  topLeft = 9,
  topRight = 10,
  bottomLeft = 11,
  bottomRight = 12,
};

// Options of View animations and transitions, numbered as the original's (a curve is
// its number << 16, a transition's << 20), so values computed by screens keep working.
struct AnimationOption {
  static constexpr unsigned kLayoutSubviews = 1u << 0;
  static constexpr unsigned kAllowUserInteraction = 1u << 1;
  static constexpr unsigned kBeginFromCurrentState = 1u << 2;
  static constexpr unsigned kRepeat = 1u << 3;
  static constexpr unsigned kAutoreverse = 1u << 4;
  static constexpr unsigned kCurveEaseInOut = 0u << 16;
  static constexpr unsigned kCurveEaseIn = 1u << 16;
  static constexpr unsigned kCurveEaseOut = 2u << 16;
  static constexpr unsigned kCurveLinear = 3u << 16;
  static constexpr unsigned kTransitionNone = 0u << 20;
  static constexpr unsigned kTransitionFlipFromLeft = 1u << 20;
  static constexpr unsigned kTransitionFlipFromRight = 2u << 20;
  static constexpr unsigned kTransitionCurlUp = 3u << 20;
  static constexpr unsigned kTransitionCurlDown = 4u << 20;
  static constexpr unsigned kTransitionCrossDissolve = 5u << 20;
  static constexpr unsigned kTransitionFlipFromTop = 6u << 20;
  static constexpr unsigned kTransitionFlipFromBottom = 7u << 20;
};

/// A rectangle on screen with a tree of subviews: geometry, appearance, layout and
/// display passes, hit testing and the touch side of the responder chain.
///
/// Geometry follows the original: the frame is derived from the centre, the bounds'
/// size and the transform; setting the frame sets the centre and the size.
/// setNeedsLayout and setNeedsDisplay only mark the view; layoutSubviews and draw run
/// once, at the end of the current run-loop turn (or when layoutIfNeeded /
/// displayIfNeeded / the renderer asks), parents before children.
class View : public Responder {
 public:
  static std::shared_ptr<View> create(const Rect& frame = {});
  ~View() override;

  static constexpr base::ClassInfo kClass{"View", &Responder::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Geometry, in the superview's coordinates (frame, centre) and the view's own (bounds).
  Rect frame() const;
  virtual void setFrame(const Rect& frame);
  Rect bounds() const { return bounds_; }
  virtual void setBounds(const Rect& bounds);
  Point center() const { return center_; }
  void setCenter(Point center) { center_ = center; }
  AffineTransform transform() const { return transform_; }
  void setTransform(const AffineTransform& transform) { transform_ = transform; }

  // The tree. Adding a view takes it from its old superview first; adding a view to
  // itself or to one of its own subviews is ignored (it would make a cycle). An index
  // past the end appends. Removing a view that holds the focus (or contains the one
  // that does) takes the focus away first, as the original does when a field leaves
  // the window.
  std::shared_ptr<View> superview() const { return superview_.lock(); }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  void addSubview(const std::shared_ptr<View>& view);
  void insertSubview(const std::shared_ptr<View>& view, size_t index);
  // A sibling that is not a subview of this view appends (above) or prepends (below).
  void insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
  void insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
  void removeFromSuperview();
  void bringSubviewToFront(const std::shared_ptr<View>& view);
  void sendSubviewToBack(const std::shared_ptr<View>& view);
  // Out-of-range indexes do nothing.
  void exchangeSubviewAtIndex(size_t index1, size_t index2);
  // True for the view itself and for anything below it.
  bool isDescendantOfView(const View* view) const;
  // The window this view is in: its topmost ancestor when that is a window, else null.
  std::shared_ptr<View> window() const;
  virtual bool isWindow() const { return false; }

  // Tag search: depth first, the receiver included; null when none has it.
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  std::shared_ptr<View> viewWithTag(int tag);

  // Appearance.
  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool hidden) { hidden_ = hidden; }
  double alpha() const { return alpha_; }
  void setAlpha(double alpha) { alpha_ = alpha; }
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }
  const Color& backgroundColor() const { return backgroundColor_; }
  virtual void setBackgroundColor(const Color& color) { backgroundColor_ = color; }
  // Unset tint inherits the superview's; the root's default is the system blue.
  Color tintColor() const;
  void setTintColor(std::optional<Color> color) { tintColor_ = std::move(color); }
  bool clipsToBounds() const { return layer_.masksToBounds(); }
  void setClipsToBounds(bool clips) { layer_.setMasksToBounds(clips); }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode) { contentMode_ = mode; }
  Layer& layer() { return layer_; }
  const Layer& layer() const { return layer_; }

  // Interaction. A view with interaction off, hidden or nearly transparent (alpha below
  // 0.01) takes no touches, and neither do its subviews.
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
  void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
  bool isExclusiveTouch() const { return exclusiveTouch_; }
  void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }

  // Autoresizing: when this view's bounds change size, each subview's flexible margins
  // and sizes share the change in proportion to their current lengths (equally when
  // those are all zero).
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool autoresizes) { autoresizesSubviews_ = autoresizes; }

  // Layout pass. A new view needs layout; adding a subview and a size change mark it.
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  // Runs the pending layout of this view and then of its subviews, now.
  void layoutIfNeeded();
  // Places the subviews; the default does nothing.
  virtual void layoutSubviews() {}
  // The size that fits best in `size`; the default keeps the current size.
  virtual Size sizeThatFits(Size size) const;
  // Resizes to sizeThatFits(current size), keeping the origin.
  void sizeToFit();

  // Display pass. draw() is called with the bounds; what it draws through
  // currentContext() becomes the view's drawn contents, shown under its subviews. A
  // view that never asks for the context keeps no bitmap. A new view needs display.
  void setNeedsDisplay();
  void setNeedsDisplayInRect(const Rect& rect);
  bool needsDisplay() const { return needsDisplay_; }
  // Runs the pending draw of this view and then of its subviews, now.
  void displayIfNeeded();
  virtual void draw(const Rect& rect) { (void)rect; }
  const ImagePtr& drawnContents() const { return drawnContents_; }
  // Pixels per point of drawn contents (the screen's scale, 2 unless set).
  static double contentScale();
  static void setContentScale(double scale);

  // Hit testing, in this view's bounds coordinates. The default skips views that take
  // no touches (see Interaction), points outside pointInside, and looks through the
  // subviews front to back before answering itself; so a subview sticking out of its
  // parent cannot be touched there.
  virtual std::shared_ptr<View> hitTest(Point point, const Event* event);
  virtual bool pointInside(Point point, const Event* event) const;

  // Conversion between this view's bounds coordinates and another view's; a null view
  // means the root of this view's tree (the window). Views of different trees convert
  // as if both roots sat at the same place.
  Point convertPointToView(Point point, const View* view) const;
  Point convertPointFromView(Point point, const View* view) const;
  Rect convertRectToView(const Rect& rect, const View* view) const;
  Rect convertRectFromView(const Rect& rect, const View* view) const;

  // The chain: the controller whose root view this is, else the superview.
  std::shared_ptr<Responder> nextResponder() const override;
  // Set by the controller that owns this view as its root view.
  void setViewController(std::weak_ptr<Responder> controller) { controller_ = std::move(controller); }
  std::shared_ptr<Responder> viewController() const { return controller_.lock(); }
  // Takes the focus from the responder in this view's tree (this view included) that
  // holds it; `force` does not let it refuse. True when nothing in the tree holds the
  // focus afterwards.
  bool endEditing(bool force);

  // Gesture recognisers get the touches of this view and its subviews before the views
  // do. Adding one that belongs to another view moves it.
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
  // Asked of each view from a touched view up to (not including) the view of an
  // ancestor's recogniser: false keeps that touch from the recogniser. Controls refuse
  // their ancestors' single-tap recognisers.
  virtual bool gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) const {
    (void)recognizer;
    return true;
  }

  // Views made by an interface file (SceneRegistry) know it, and are told once the file
  // has been loaded and wired.
  bool isFromInterfaceFile() const { return fromInterfaceFile_; }
  void setFromInterfaceFile(bool fromFile) { fromInterfaceFile_ = fromFile; }
  virtual void awakeFromNib() {}

  const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
  void setAccessibilityIdentifier(std::string id) { accessibilityIdentifier_ = std::move(id); }
  const std::string& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }

  // What this class shows of itself (text, image, control chrome), drawn by the renderer
  // in bounds coordinates after the background, the layer contents and the drawn
  // contents and before the subviews. currentContext() is the render target.
  virtual void renderContent(ImageContext& context) const { (void)context; }
  // When renderContent draws one picture and nothing else, whole over the bounds with its
  // top left moved to the nearest device pixel: that picture (null otherwise, and by
  // default). The renderer then leaves the view out where views drawn above it already
  // cover every pixel it would change.
  virtual const Image* pixelAlignedPicture() const { return nullptr; }

  // Animations. The animations block runs at once, so the end state is there when the
  // call returns; the completion runs on the run loop after delay + duration with
  // finished = true (never inside the call; never for a repeating animation). With
  // animations disabled both the delay and the duration count as zero. Every call is
  // recorded in AnimationLog.
  static void animateWithDuration(double duration, const std::function<void()>& animations,
                                  std::function<void(bool finished)> completion = nullptr);
  static void animateWithDuration(double duration, double delay, unsigned options,
                                  const std::function<void()>& animations,
                                  std::function<void(bool finished)> completion = nullptr);
  // A spring animation behaves as a plain one here.
  static void animateWithDuration(double duration, double delay, double dampingRatio, double velocity, unsigned options,
                                  const std::function<void()>& animations,
                                  std::function<void(bool finished)> completion = nullptr);
  // A transition of a whole view (cross-dissolve, flips): same timing rules.
  static void transitionWithView(const std::shared_ptr<View>& view, double duration, unsigned options,
                                 const std::function<void()>& animations,
                                 std::function<void(bool finished)> completion = nullptr);
  // Replaces `from` by `to` in from's superview, at from's index.
  static void transitionFromView(const std::shared_ptr<View>& from, const std::shared_ptr<View>& to, double duration,
                                 unsigned options, std::function<void(bool finished)> completion = nullptr);
  static void setAnimationsEnabled(bool enabled);
  static bool areAnimationsEnabled();
  static void performWithoutAnimation(const std::function<void()>& actions);

 protected:
  explicit View(const Rect& frame);

  // Tree hooks, called on the view that moves (or gains/loses a subview).
  virtual void willMoveToSuperview(const std::shared_ptr<View>& newSuperview) { (void)newSuperview; }
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(const std::shared_ptr<View>& newWindow) { (void)newWindow; }
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(const std::shared_ptr<View>& subview) { (void)subview; }
  virtual void willRemoveSubview(const std::shared_ptr<View>& subview) { (void)subview; }

  std::shared_ptr<View> self() { return base::weakSelf(this).lock(); }

 private:
  void insertAt(const std::shared_ptr<View>& view, size_t index);
  void detachFromSuperview();
  void resizeSubviews(Size oldSize);
  void autoresize(Size oldSuperSize, Size newSuperSize);
  void boundsSizeChanged(Size oldSize);
  void markAncestorsNeedLayout();
  void markAncestorsNeedDisplay();
  std::shared_ptr<View> root() const;
  Point toSuperview(Point point) const;
  Point fromSuperview(Point point) const;
  Point toRoot(Point point) const;
  Point fromRoot(Point point) const;
  static void runPendingPasses();
  static void schedule(View& view);
  static void notifyWindowChange(View& view, const std::shared_ptr<View>& oldWindow,
                                 const std::shared_ptr<View>& newWindow, bool after);

  Point center_;
  Rect bounds_;
  AffineTransform transform_;
  std::weak_ptr<View> superview_;
  std::vector<std::shared_ptr<View>> subviews_;
  std::weak_ptr<Responder> controller_;
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
  Layer layer_;
  int tag_ = 0;
  bool hidden_ = false;
  double alpha_ = 1;
  bool opaque_ = true;
  Color backgroundColor_ = Color::clear();
  std::optional<Color> tintColor_;
  ContentMode contentMode_ = ContentMode::scaleToFill;
  bool userInteractionEnabled_ = true;
  bool multipleTouchEnabled_ = false;
  bool exclusiveTouch_ = false;
  unsigned autoresizingMask_ = Autoresizing::kNone;
  bool autoresizesSubviews_ = true;
  bool needsLayout_ = true;
  bool subtreeNeedsLayout_ = true;
  bool needsDisplay_ = true;
  bool subtreeNeedsDisplay_ = true;
  ImagePtr drawnContents_;
  bool scheduled_ = false;  // waiting in the end-of-turn pass queue
  bool fromInterfaceFile_ = false;
  std::string accessibilityIdentifier_;
  std::string accessibilityLabel_;
};

}  // namespace ui
