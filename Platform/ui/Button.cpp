/*
 * Implements a button whose titles, colours and images are stored per control state and resolved
 * for the current state. Content setters and state changes lead to refreshContent(), which creates
 * the label and image view on first need, copies the resolved values into them and requests
 * layout. Layout then places image and title as one row inside the content rect. The background
 * image is not a subview but is drawn by renderContent().
 */
#include "Platform/ui/Button.hpp"

#include "Platform/ui/ImageContext.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

std::shared_ptr<Button> Button::create(const Rect& frame) {
  return std::shared_ptr<Button>(new Button(frame));
}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
  return std::shared_ptr<Button>(new Button(Rect(), type));
}

Button::Button(const Rect& frame, ButtonType type) : Control(frame), type_(type) {
  setOpaque(false);
}

// Looks for a value set for the exact combined state, then for selected alone if that bit is set,
// then for normal. A button both selected and highlighted, with values only for selected and
// normal, thus shows the selected one.
template <class T>
std::optional<T> Button::resolve(const PerState<T>& values) const {
  unsigned s = state();
  if (auto it = values.find(s); it != values.end()) { return it->second; }
  if (s & ControlState::kSelected) {
    if (auto it = values.find(ControlState::kSelected); it != values.end()) { return it->second; }
  }
  if (auto it = values.find(ControlState::kNormal); it != values.end()) { return it->second; }
  return std::nullopt;
}

namespace {

template <class Map, class Value>
void store(Map& map, unsigned state, Value value) {
  // An empty optional erases the entry instead of storing it, so resolve() falls through to the
  // next candidate.
  if (value) {
    map[state] = std::move(*value);
  } else {
    map.erase(state);
  }
}

template <class Map>
auto lookup(const Map& map, unsigned state) -> std::optional<typename Map::mapped_type> {
  auto it = map.find(state);
  if (it == map.end()) { return std::nullopt; }
  return it->second;
}

}  // namespace

void Button::setTitle(std::optional<std::string> title, unsigned state) {
  store(titles_, state, std::move(title));
  refreshContent();
}

void Button::setTitleColor(std::optional<Color> color, unsigned state) {
  store(titleColors_, state, std::move(color));
  refreshContent();
}

void Button::setTitleShadowColor(std::optional<Color> color, unsigned state) {
  store(titleShadowColors_, state, std::move(color));
  refreshContent();
}

void Button::setImage(ImagePtr image, unsigned state) {
  // A null image is erased, not stored; a stored null would count as found in resolve() and hide
  // the normal state's image.
  if (image) {
    images_[state] = std::move(image);
  } else {
    images_.erase(state);
  }
  refreshContent();
}

void Button::setBackgroundImage(ImagePtr image, unsigned state) {
  if (image) {
    backgroundImages_[state] = std::move(image);
  } else {
    backgroundImages_.erase(state);
  }
}

void Button::setAttributedTitle(std::optional<AttributedString> title, unsigned state) {
  store(attributedTitles_, state, std::move(title));
  refreshContent();
}

std::optional<std::string> Button::titleForState(unsigned state) const {
  return lookup(titles_, state);
}

std::optional<Color> Button::titleColorForState(unsigned state) const {
  return lookup(titleColors_, state);
}

ImagePtr Button::imageForState(unsigned state) const {
  return lookup(images_, state).value_or(nullptr);
}

ImagePtr Button::backgroundImageForState(unsigned state) const {
  return lookup(backgroundImages_, state).value_or(nullptr);
}

std::optional<AttributedString> Button::attributedTitleForState(unsigned state) const {
  return lookup(attributedTitles_, state);
}

std::string Button::currentTitle() const {
  // An attributed title wins over a plain one even when it comes from a fallback: set for normal
  // only, it still shows in the selected state although a plain title exists for selected.
  if (auto attributed = resolve(attributedTitles_)) { return attributed->string(); }
  return resolve(titles_).value_or(std::string());
}

Color Button::currentTitleColor() const {
  // An explicit colour wins in every state. Without one, a custom button is white whatever its
  // state; other types are grey when disabled, and otherwise use the tint, faded to 0.2 alpha
  // while highlighted.
  if (auto color = resolve(titleColors_)) { return *color; }
  if (type_ == ButtonType::custom) { return Color::white(); }
  if (!isEnabled()) { return Color::fromWhite(0.56); }
  Color tint = tintColor();
  return isHighlighted() ? tint.withAlpha(0.2) : tint;
}

std::optional<Color> Button::currentTitleShadowColor() const {
  return resolve(titleShadowColors_);
}

ImagePtr Button::currentImage() const {
  return resolve(images_).value_or(nullptr);
}

ImagePtr Button::currentBackgroundImage() const {
  return resolve(backgroundImages_).value_or(nullptr);
}

std::optional<AttributedString> Button::currentAttributedTitle() const {
  return resolve(attributedTitles_);
}

// Creates the label on first use, even when there is no title yet, so callers can configure it
// early.
std::shared_ptr<Label> Button::titleLabel() {
  if (!titleLabel_) {
    titleLabel_ = Label::create();
    titleLabel_->setFont(Font::system(15));
    titleLabel_->setLineBreakMode(LineBreakMode::truncatingMiddle);
    titleLabel_->setTextColor(currentTitleColor());
    addSubview(titleLabel_);
    // titleLabel_ is already set here, so refreshContent() does not come back to create a second
    // label.
    refreshContent();
  }
  return titleLabel_;
}

std::shared_ptr<ImageView> Button::imageView() {
  if (!imageView_) {
    imageView_ = ImageView::create();
    imageView_->setContentMode(ContentMode::center);
    // Index 0 puts the image behind the title label, whichever of the two is created first.
    insertSubview(imageView_, 0);
    refreshContent();
  }
  return imageView_;
}

void Button::stateDidChange() {
  refreshContent();
}

// May call itself once through each getter when a view is first created; the inner call fills the
// new view, and the outer one then continues with the values it resolved at the start.
void Button::refreshContent() {
  std::string title = currentTitle();
  ImagePtr image = currentImage();
  if (!title.empty() && !titleLabel_) { titleLabel(); }
  if (image && !imageView_) { imageView(); }
  if (titleLabel_) {
    if (auto attributed = currentAttributedTitle()) {
      titleLabel_->setAttributedText(*attributed);
    } else {
      titleLabel_->setText(title);
    }
    // Colour and shadow are written on each refresh, so values set directly on the label last only
    // until the next one. The font is not touched here and stays as set.
    titleLabel_->setTextColor(currentTitleColor());
    titleLabel_->setShadowColor(currentTitleShadowColor());
    // An empty title hides the label but keeps it, along with its font and other settings, for the
    // next title.
    titleLabel_->setHidden(title.empty());
  }
  if (imageView_) {
    imageView_->setImage(image);
    imageView_->setHidden(!image);
  }
  // New content may have another size, so the row has to be placed again.
  setNeedsLayout();
}

void Button::setContentEdgeInsets(EdgeInsets insets) {
  contentInsets_ = insets;
  setNeedsLayout();
}

void Button::setTitleEdgeInsets(EdgeInsets insets) {
  titleInsets_ = insets;
  setNeedsLayout();
}

void Button::setImageEdgeInsets(EdgeInsets insets) {
  imageInsets_ = insets;
  setNeedsLayout();
}

// ---- layout

Size Button::imageSize() const {
  auto image = currentImage();
  return image ? image->size() : Size{};
}

Size Button::titleSize(double maxWidth) const {
  // Without a title the width is zero, which lets the image be aligned alone.
  if (!titleLabel_ || currentTitle().empty()) { return {}; }
  Size size = titleLabel_->sizeThatFits({maxWidth, 0});
  // A negative maxWidth means no cap, as sizeThatFits() asks for the natural width.
  if (maxWidth >= 0) { size.width = std::min(size.width, maxWidth); }
  return size;
}

Rect Button::backgroundRectForBounds(const Rect& bounds) const {
  return bounds;
}

Rect Button::contentRectForBounds(const Rect& bounds) const {
  return bounds.inset(contentInsets_);
}

namespace {

// Places one item of the image-then-title row in `area` (its content rect moved by its
// insets): `before` is the width of what sits left of it in the row, `total` the row's.
Rect place(const Rect& area, Size size, double before, double total, ContentHorizontalAlignment h,
           ContentVerticalAlignment v) {
  double x = area.minX() + before;
  double width = size.width;
  switch (h) {
    case ContentHorizontalAlignment::center:
      // Centres the row as a whole, not the item. In an area from 0 to 100 with a 20-wide image
      // and a 40-wide title, the total is 60, so the image starts at 20 and the title at 40.
      x = area.midX() - total / 2 + before;
      break;
    case ContentHorizontalAlignment::left:
      x = area.minX() + before;
      break;
    case ContentHorizontalAlignment::right:
      // With the same numbers the row ends at 100: the image starts at 40 and the title at 60.
      x = area.maxX() - total + before;
      break;
    case ContentHorizontalAlignment::fill:
      x = area.minX() + before;
      break;
  }
  // Vertically each item is placed on its own, centred unless a case below changes it. Only fill
  // alters the height.
  double y = area.midY() - size.height / 2;
  double height = size.height;
  switch (v) {
    case ContentVerticalAlignment::center:
      break;
    case ContentVerticalAlignment::top:
      y = area.minY();
      break;
    case ContentVerticalAlignment::bottom:
      y = area.maxY() - size.height;
      break;
    case ContentVerticalAlignment::fill:
      y = area.minY();
      height = area.height();
      break;
  }
  return Rect(x, y, width, height);
}

}  // namespace

Rect Button::imageRectForContentRect(const Rect& contentRect) const {
  Size image = imageSize();
  // The image keeps its full width and the title gets what is left: 70 of 100 beside a 30-wide
  // image, and 0, never less, when the image is wider than the content.
  Size title = titleSize(std::max(0.0, contentRect.width() - image.width));
  // The insets move the area after the sizes are measured, so they shift the item without resizing
  // it. Centred, a left inset of 10 moves the image by 5, since only the area's midpoint shifts.
  return place(contentRect.inset(imageInsets_), image, 0, image.width + title.width, contentHorizontalAlignment(),
               contentVerticalAlignment());
}

Rect Button::titleRectForContentRect(const Rect& contentRect) const {
  Size image = imageSize();
  Size title = titleSize(std::max(0.0, contentRect.width() - image.width));
  Rect r = place(contentRect.inset(titleInsets_), title, image.width, image.width + title.width,
                 contentHorizontalAlignment(), contentVerticalAlignment());
  // With horizontal fill the image keeps its width, and the title stretches from the image's right
  // edge to the end of its own area.
  if (contentHorizontalAlignment() == ContentHorizontalAlignment::fill) {
    r.size.width = std::max(0.0, contentRect.inset(titleInsets_).width() - image.width);
  }
  return r;
}

Size Button::sizeThatFits(Size size) const {
  (void)size;
  Size image = imageSize();
  Size title = titleSize(-1);
  // Content insets count towards the size, but title and image insets do not, as they only shift
  // items within the row.
  double width = image.width + title.width + contentInsets_.left + contentInsets_.right;
  double height = std::max(image.height, title.height) + contentInsets_.top + contentInsets_.bottom;
  // Rounding up keeps a fractional text width from being cut: 81.3 becomes 82.
  return {std::ceil(width), std::ceil(height)};
}

void Button::layoutSubviews() {
  // Both rects derive from the same content rect, which keeps image and title in one row.
  Rect content = contentRectForBounds(bounds());
  if (imageView_) { imageView_->setFrame(imageRectForContentRect(content)); }
  if (titleLabel_) { titleLabel_->setFrame(titleRectForContentRect(content)); }
}

void Button::renderContent(ImageContext& context) const {
  // Uses the full bounds, so content insets do not shrink the background.
  if (auto background = currentBackgroundImage()) { context.drawImage(background, backgroundRectForBounds(bounds())); }
}

}  // namespace ui
