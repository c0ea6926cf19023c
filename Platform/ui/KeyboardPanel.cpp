/*
 * Lays out the keys of an on-screen keyboard, finds the key for a touch, and draws the keys. The
 * size and the two flags for shift and digits determine the key list, so whatever changes one of
 * them calls layout() to rebuild it. Hit testing and drawing both read that list, which keeps what
 * is seen and what is pressed in step. The static methods decide whether a screen touch belongs to
 * the keyboard at all, from the focus, the alerts and the drawing switch.
 */
#include "Platform/ui/KeyboardPanel.hpp"

#include "Platform/ui/Application.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/ModalAlert.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "Platform/ui/View.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr double kGap = 6;
constexpr double kRowGap = 12;
constexpr double kTop = 10;

// layout() makes one key per char, so these rows must stay single-byte characters; a multi-byte
// sign would be split into broken keys.
const std::vector<std::string> kLetterRows{"qwertyuiop", "asdfghjkl", "zxcvbnm"};
const std::vector<std::string> kDigitRows{"1234567890", "-/:;()$&@\"", ".,?!'"};

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') { c = static_cast<char>(c - 'a' + 'A'); }
  }
  return text;
}

}  // namespace

namespace {
bool gDrawsInput = false;
}  // namespace

bool KeyboardPanel::drawsInput() {
  return gDrawsInput;
}

void KeyboardPanel::setDrawsInput(bool draws) {
  gDrawsInput = draws;
}

bool KeyboardPanel::isAboveAlerts() {
  auto alerts = Application::sharedApplication()->alerts();
  for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) {
    // Alerts that aren't modal are passed over; the last modal one in the list decides alone. A
    // focus holder that isn't a View fails the cast and counts as outside it.
    if (!(*it)->isModal()) { continue; }
    auto focus = std::dynamic_pointer_cast<View>(Keyboard::firstResponder());
    return focus && focus->isDescendantOfView(it->get());
  }
  return true;
}

// Takes screen coordinates, while keyAt and pressAt expect the point relative to the panel's own
// origin.
bool KeyboardPanel::takesTouchAt(Point point) {
  return Keyboard::isVisible() && drawsInput() && isAboveAlerts() && Keyboard::frame().contains(point);
}

KeyboardPanel& KeyboardPanel::shared() {
  // The screen width is read on the first call only; a later change of screen reaches the panel
  // through setSize.
  static auto* panel = new KeyboardPanel(Size{Keyboard::screenSize().width, Keyboard::kHeight});  // never destroyed
  return *panel;
}

KeyboardPanel::KeyboardPanel(Size size) : size_(size) {
  layout();
}

void KeyboardPanel::setSize(Size size) {
  if (size == size_) { return; }
  size_ = size;
  layout();
}

void KeyboardPanel::reset() {
  shifted_ = false;
  digits_ = false;
  layout();
}

// Replaces the whole list, so Key pointers and references taken earlier dangle afterwards. At 320
// × 216 a key is (320 - 66) / 10 = 25.4 wide and (216 - 10 - 36 - 4) / 4 = 41.5 high, with rows at
// y = 10, 63.5, 117 and 170.5, leaving 4 points at the bottom.
void KeyboardPanel::layout() {
  keys_.clear();
  const auto& rows = digits_ ? kDigitRows : kLetterRows;
  // Every key is as wide as one of the ten in the top row.
  const double keyWidth = (size_.width - kGap * 11) / 10;
  const double rowHeight = (size_.height - kTop - kRowGap * 3 - 4) / 4;
  auto rowY = [&](int row) { return kTop + row * (rowHeight + kRowGap); };
  for (int row = 0; row < 3; ++row) {
    const std::string& chars = rows[static_cast<size_t>(row)];
    // Width of the shift and delete keys, which only the third row has. Its five signs on the
    // digits page are widened too, to 1.35 keys each.
    const double wide = row == 2 ? (digits_ ? 1.5 : 1.3) * keyWidth : 0;
    const double step = row == 2 && digits_ ? keyWidth * 1.35 + kGap : keyWidth + kGap;
    const double width = row == 2 && digits_ ? keyWidth * 1.35 : keyWidth;
    // The last key has no gap after it, hence the subtraction. Nine letters at 320 points take 9 ×
    // 31.4 - 6 = 276.6, so the row starts at x = 21.7.
    const double rowWidth = chars.size() * step - kGap;
    double x = (size_.width - rowWidth) / 2;
    for (char c : chars) {
      std::string text(1, c);
      if (shifted_ && !digits_) { text = upper(text); }
      keys_.push_back({KeyKind::character, text, text, Rect(x, rowY(row), width, rowHeight)});
      x += step;
    }
    if (row == 2) {
      keys_.push_back({KeyKind::shift, digits_ ? "#+=" : "⇧", "", Rect(kGap / 2 + 1, rowY(row), wide, rowHeight)});
      keys_.push_back(
          {KeyKind::backspace, "⌫", "", Rect(size_.width - kGap / 2 - 1 - wide, rowY(row), wide, rowHeight)});
    }
  }
  const double y = rowY(3);
  const double side = keyWidth * 2.2;
  keys_.push_back({KeyKind::page, digits_ ? "ABC" : "123", "", Rect(kGap / 2 + 1, y, side, rowHeight)});
  keys_.push_back({KeyKind::returnKey, "换行", "\n", Rect(size_.width - kGap / 2 - 1 - side, y, side, rowHeight)});
  // Space fills what the side keys leave, with the same inset on both sides: at 320 points it
  // starts at 65.88 and is 188.24 wide.
  const double spaceX = kGap / 2 + 1 + side + kGap;
  keys_.push_back({KeyKind::space, "空格", " ", Rect(spaceX, y, size_.width - 2 * spaceX, rowHeight)});
}

const KeyboardPanel::Key* KeyboardPanel::keyAt(Point point) const {
  // A point in a gap goes to the nearest key of its row, as on the phone.
  const Key* nearest = nullptr;
  double best = 0;
  for (const auto& key : keys_) {
    if (key.rect.contains(point)) { return &key; }
    const double dx = std::max({key.rect.minX() - point.x, 0.0, point.x - key.rect.maxX()});
    const double dy = std::max({key.rect.minY() - point.y, 0.0, point.y - key.rect.maxY()});
    const double d = std::hypot(dx, dy);
    // The distance is to the key's edge and may reach 12 points; farther out there is no key. On a
    // tie the key laid out earlier stays.
    if (d <= kRowGap / 2 + kGap && (!nearest || d < best)) {
      nearest = &key;
      best = d;
    }
  }
  return nearest;
}

KeyboardPanel::Press KeyboardPanel::pressAt(Point point) {
  const Key* key = keyAt(point);
  if (!key) { return {}; }
  Press press;
  switch (key->kind) {
    case KeyKind::character:
      // Copied before layout() below, which destroys the key that `key` points to.
      press.type = key->text;
      if (shifted_ && !digits_) {
        shifted_ = false;
        layout();
      }
      break;
    case KeyKind::space:
    case KeyKind::returnKey:
      press.type = key->text;
      break;
    case KeyKind::backspace:
      press.deleteBackward = true;
      break;
    case KeyKind::shift:
      // Shift and page leave the Press empty, so the caller has nothing to type or delete.
      shifted_ = !shifted_;
      layout();
      break;
    case KeyKind::page:
      digits_ = !digits_;
      // Each page starts unshifted, so returning to the letters shows lower case.
      shifted_ = false;
      layout();
      break;
  }
  return press;
}

void KeyboardPanel::draw(ImageContext& context, Point origin) const {
  context.saveState();
  context.translate(origin.x, origin.y);
  context.fillRect(Rect(0, 0, size_.width, size_.height), Color::fromRGB(209, 213, 219));
  for (const auto& key : keys_) {
    const bool plain = key.kind == KeyKind::character || key.kind == KeyKind::space;
    const bool active = key.kind == KeyKind::shift && shifted_;
    // The same shape one point lower, painted first, so only its bottom edge shows beneath the
    // key.
    context.fillRoundedRect(key.rect.offsetBy(0, 1), 5, Color::fromRGB(137, 139, 143));
    context.fillRoundedRect(key.rect, 5, plain || active ? Color::white() : Color::fromRGB(172, 179, 188));
    TextLayout::Options options;
    options.font = key.kind == KeyKind::character ? Font::system(20) : Font::system(14);
    options.color = Color::black();
    TextLayout label(key.label, options);
    const Size s = label.size();
    // Centres the label on the key, rounded to whole points.
    label.draw(context.cairo(),
               Point{std::round(key.rect.midX() - s.width / 2), std::round(key.rect.midY() - s.height / 2)});
  }
  context.restoreState();
}

}  // namespace ui
