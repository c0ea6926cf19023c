/*
 * Checks four small controls in a shown window: an image-and-text button, a slider that reports
 * instead of moving, a label with vertical alignment, and a text view with a placeholder. Taps,
 * drags and typing go through a driver on the fixture's window. Layout and drawing are separate
 * steps that a test has to trigger, so several checks look at a control both before and after such
 * a pass.
 */
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/Renderer.hpp"
#include "Platform/ui/SceneRegistry.hpp"
#include "Platform/ui/TextView.hpp"
#include "Widgets/UIPlaceHolderTextView.hpp"
#include "Widgets/VerticallyAlignedLabel.hpp"
#include "Widgets/WQButton.hpp"
#include "Widgets/WQSlider.hpp"
#include "tests/Widgets/WidgetsFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace widgets::test {
namespace {

using ui::Point;
using ui::Rect;
using ui::Size;

/// The small controls in a shown window, as screens place them.
class SmallControlsTest : public WidgetsTest {
 protected:
  SmallControlsTest() {
    window_ = ui::Window::create();
    window_->makeKeyAndVisible();
  }
  // The registry is shared by the whole process, so interface files registered by one test would
  // otherwise still be there in the next.
  ~SmallControlsTest() override { ui::SceneRegistry::clearForTesting(); }

  ui::test::UiDriver driver() { return ui::test::UiDriver(window_); }

  std::shared_ptr<ui::Window> window_;
};

// ---- WQButton

class Clicks : public base::Object {
 public:
  static std::shared_ptr<Clicks> create() { return std::shared_ptr<Clicks>(new Clicks); }
  void clicked() { ++count; }
  int count = 0;
};

// The image starts at x 3 and is centred in height: (40 − 16) / 2 = 12. The text begins 10 after
// the image, at 3 + 20 + 10 = 33, and stops 10 short of the right edge, leaving 200 − 33 − 10 =
// 157.
TEST_F(SmallControlsTest, WQButtonPlacesItsImageAndTextSideBySide) {
  auto check = ui::Image::withColor(ui::Color::red(), {20, 16}, 2);
  auto button = WQButton::create(Rect(0, 100, 200, 40), check, "全选", ui::Color::black(), ui::Font::system(14),
                                 ui::TextAlignment::left);
  window_->addSubview(button);
  button->layoutIfNeeded();
  EXPECT_EQ(button->imgView()->frame(), Rect(3, 12, 20, 16));
  EXPECT_EQ(button->imgView()->image(), check);
  EXPECT_EQ(button->lblText()->frame(), Rect(33, 0, 157, 40));
  EXPECT_EQ(button->lblText()->text(), "全选");
  EXPECT_EQ(button->lblText()->font(), ui::Font::system(14));
  EXPECT_EQ(button->lblText()->backgroundColor(), ui::Color::clear());

  // New content waits for the next layout pass of the control.
  button->resetContent(ui::Image::withColor(ui::Color::blue(), {30, 30}, 2), "全不选");
  // resetContent changes the text at once but does not ask for a layout, so this call moves
  // nothing and the text stays at 33.
  button->layoutIfNeeded();
  EXPECT_EQ(button->lblText()->frame().x(), 33);
  EXPECT_EQ(button->lblText()->text(), "全不选");
  // Once layout is requested, the 30-wide image pushes the text to 3 + 30 + 10 = 43.
  button->setNeedsLayout();
  button->layoutIfNeeded();
  EXPECT_EQ(button->imgView()->frame(), Rect(3, 5, 30, 30));
  EXPECT_EQ(button->lblText()->frame(), Rect(43, 0, 147, 40));

  // The caller's action fires like a button's.
  auto clicks = Clicks::create();
  button->addTarget(clicks, "clicked", &Clicks::clicked, ui::ControlEvent::kTouchUpInside);
  ASSERT_TRUE(driver().tap(button));
  EXPECT_EQ(clicks->count, 1);
}

// A missing image counts as zero size, but the margins stay: 3 + 0 + 10 = 13 for the text, and
// half of 41 for the empty image view.
TEST_F(SmallControlsTest, WQButtonWithoutAnImageStartsItsTextAtThirteen) {
  auto button = WQButton::create(Rect(0, 0, 200, 41), nullptr, "4S店", ui::Color::black(), ui::Font::system(14),
                                 ui::TextAlignment::center);
  button->layoutIfNeeded();
  EXPECT_EQ(button->imgView()->frame(), Rect(3, 20.5, 0, 0));
  EXPECT_EQ(button->lblText()->frame(), Rect(13, 0, 177, 41));
  EXPECT_EQ(button->lblText()->textAlignment(), ui::TextAlignment::center);
}

// ---- WQSlider

class SliderRecorder : public WQSliserDelegate {
 public:
  // Points to the test's own slider variable, which therefore has to outlive the recorder. Left
  // null, the recorder only records.
  explicit SliderRecorder(std::shared_ptr<WQSlider>* snapTo = nullptr) : snapTo_(snapTo) {}
  void wqSliderSetValue(double value) override {
    values.push_back(value);
    if (snapTo_) { (*snapTo_)->setValue(1); }
  }
  std::vector<double> values;

 private:
  std::shared_ptr<WQSlider>* snapTo_;
};

// The reported value is (x − 6) / 100: zero lies 4 points inside the track and 200 points cover
// the range from 0 to 2. It is not clamped, so x 0 reports −0.06 and x 211 reports 2.05.
TEST_F(SmallControlsTest, WQSliderReportsTheValueUnderTheFingerUnclamped) {
  // The track starts at x 2 and is 208 wide.
  auto slider = WQSlider::create(Rect(0, 200, 212, 30));
  slider->setMaximumValue(2);
  window_->addSubview(slider);
  ASSERT_EQ(slider->trackRectForBounds(slider->bounds()).x(), 2);
  ASSERT_EQ(slider->trackRectForBounds(slider->bounds()).width(), 208);
  auto recorder = std::make_shared<SliderRecorder>();
  slider->setDelegate(recorder);

  struct Case {
    double x;
    double value;
  };
  // The value passes through a float on its way to the delegate. The casts apply the same
  // rounding, without which the exact comparison would fail for −0.06 and 2.05.
  const Case cases[] = {{6, 0}, {106, 1}, {206, 2}, {0, static_cast<float>(-0.06)}, {211, static_cast<float>(2.05)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    // Cleared so that each case counts only the report of its own tap.
    recorder->values.clear();
    ASSERT_TRUE(driver().tapAt({c.x, 215}));
    ASSERT_EQ(recorder->values.size(), 1u);
    EXPECT_EQ(recorder->values[0], c.value);
  }
  EXPECT_EQ(slider->value(), 0);  // the thumb does not jump by itself
}

TEST_F(SmallControlsTest, WQSliderLetsTheDelegateMoveTheThumbAndTracksAsAPlainSliderWithoutOne) {
  auto slider = WQSlider::create(Rect(0, 200, 212, 30));
  slider->setMaximumValue(2);
  window_->addSubview(slider);
  auto snapping = std::make_shared<SliderRecorder>(&slider);
  slider->setDelegate(snapping);
  // This spot stands for (150 − 6) / 100 = 1.44, so a final value of exactly 1 can only come from
  // the delegate.
  ASSERT_TRUE(driver().tapAt({150, 215}));
  EXPECT_EQ(slider->value(), 1);

  slider->setDelegate({});
  // Puts the thumb back at the left end, where the drag below takes hold of it. The drag ends
  // beyond the track, and the value stops at the maximum of 2 instead of going past it as a report
  // would.
  slider->setValue(0);
  // A drag from the thumb to the far end moves it as any slider.
  ASSERT_TRUE(driver().drag(slider, {14, 15}, {211, 15}));
  EXPECT_EQ(slider->value(), 2);
}

// ---- VerticallyAlignedLabel

// The first and last pixel rows holding ink, in points, of the label drawn alone.
std::pair<double, double> inkRows(ui::Label& label) {
  // At scale 1 a pixel row is one point, so the row numbers compare directly with label
  // coordinates.
  auto image = ui::Renderer::render(label, /*scale=*/1, ui::Color::white());
  int first = -1;
  int last = -1;
  for (int y = 0; y < image->pixelHeight(); ++y) {
    for (int x = 0; x < image->pixelWidth(); ++x) {
      // One dark pixel is enough to count the row as ink, so the rest of the row is skipped. If no
      // row has any, both results stay −1.
      if (image->pixelAt(x, y).r < 0.5) {
        if (first < 0) { first = y; }
        last = y;
        break;
      }
    }
  }
  return {first, last};
}

// For text of height h in 100 points, y is 0 at the top, (100 − h) / 2 in the middle and 100 − h
// at the bottom. An unknown alignment such as 5 behaves like the middle.
TEST_F(SmallControlsTest, VerticallyAlignedLabelPlacesItsTextTopMiddleOrBottom) {
  auto label = VerticallyAlignedLabel::create(Rect(0, 0, 200, 100));
  label->setText("经销商报价");
  EXPECT_EQ(label->verticalAlignment(), VerticallyAlignedLabel::kMiddle);
  const Rect bounds(0, 0, 200, 100);
  // The qualified call goes past the override to the base class, which gives the height the text
  // itself needs.
  const double textHeight = label->ui::Label::textRectForBounds(bounds, 1).height();
  ASSERT_GT(textHeight, 10);

  struct Case {
    int alignment;
    double y;
  };
  const Case cases[] = {{0, 0}, {1, (100 - textHeight) / 2}, {2, 100 - textHeight}, {5, (100 - textHeight) / 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alignment);
    label->setVerticalAlignment(c.alignment);
    EXPECT_TRUE(label->needsDisplay());
    const Rect text = label->textRectForBounds(bounds, 1);
    EXPECT_DOUBLE_EQ(text.y(), c.y);
    EXPECT_EQ(text.x(), 0);
    EXPECT_EQ(text.height(), textHeight);
    // What is drawn sits inside that rectangle.
    auto [top, bottom] = inkRows(*label);
    // One pixel of slack on either side allows for fractional positions and softened glyph edges.
    EXPECT_GE(top, c.y - 1);
    EXPECT_LE(bottom, c.y + textHeight + 1);
  }
}

TEST_F(SmallControlsTest, VerticallyAlignedLabelFromAnInterfaceFileStartsAtTheTop) {
  // Registers a builder in place of an interface file; what it returns are the top-level objects
  // that loading hands back, here a single cell with the label inside.
  ui::SceneRegistry::registerNib("RVSellerCell", [](const std::shared_ptr<base::Object>&) {
    auto cell = ui::View::create(Rect(0, 0, 320, 100));
    auto name = VerticallyAlignedLabel::createForInterfaceFile(Rect(0, 0, 200, 100));
    name->setText("杭州中升之星");
    cell->addSubview(name);
    return std::vector<std::shared_ptr<base::Object>>{cell};
  });
  auto objects = ui::SceneRegistry::loadNibNamed("RVSellerCell", nullptr);
  ASSERT_EQ(objects.size(), 1u);
  auto cell = std::dynamic_pointer_cast<ui::View>(objects[0]);
  auto fromFile = std::dynamic_pointer_cast<VerticallyAlignedLabel>(cell->subviews()[0]);
  ASSERT_TRUE(fromFile);
  EXPECT_TRUE(fromFile->isFromInterfaceFile());
  EXPECT_EQ(fromFile->verticalAlignment(), VerticallyAlignedLabel::kTop);

  // The same text in the same size, but made in code, starts in the middle. Comparing the ink of
  // both labels shows that the way of creation alone makes the difference.
  auto inCode = VerticallyAlignedLabel::create(Rect(0, 0, 200, 100));
  inCode->setText("杭州中升之星");
  EXPECT_LE(inkRows(*fromFile).first, 2);
  EXPECT_GT(inkRows(*inCode).first, 30);
}

// ---- UIPlaceHolderTextView

TEST_F(SmallControlsTest, PlaceholderShowsWhileTheTextIsEmpty) {
  auto view = UIPlaceHolderTextView::create(Rect(10, 100, 300, 120));
  window_->addSubview(view);
  EXPECT_EQ(view->placeholder(), "");
  EXPECT_EQ(view->placeholderColor(), ui::Color::lightGray());
  // The placeholder label is made during drawing, so the pending draw has to run before looking
  // for it.
  env_.runUntilIdle();  // a draw with an empty placeholder makes nothing
  EXPECT_FALSE(view->viewWithTag(UIPlaceHolderTextView::kPlaceholderTag));
  EXPECT_FALSE(view->placeHolderLabel());

  view->setPlaceholder("请描述错误信息");
  // Setting the placeholder does not ask for a redraw by itself.
  view->setNeedsDisplay();
  env_.runUntilIdle();
  auto label = view->placeHolderLabel();
  ASSERT_TRUE(label);
  EXPECT_EQ(view->viewWithTag(UIPlaceHolderTextView::kPlaceholderTag), label);
  // The front of the subview list is the lowest layer, so the placeholder lies beneath the view's
  // other subviews.
  EXPECT_EQ(view->subviews().front(), label);
  EXPECT_EQ(label->text(), "请描述错误信息");
  EXPECT_EQ(label->frame().origin, Point(8, 8));
  // Margins of 8 on both sides leave 300 − 16 = 284. The label may be narrower, and with no limit
  // on lines a long text wraps and grows downwards.
  EXPECT_LE(label->frame().width(), 284);
  EXPECT_GT(label->frame().height(), 0);
  EXPECT_EQ(label->numberOfLines(), 0);
  EXPECT_EQ(label->lineBreakMode(), ui::LineBreakMode::wordWrap);
  EXPECT_EQ(label->font(), view->font());
  EXPECT_EQ(label->textColor(), ui::Color::lightGray());
  EXPECT_EQ(label->alpha(), 1);

  view->setText("定位不准");
  // The label is made transparent, not removed, so it can come back without another draw.
  EXPECT_EQ(label->alpha(), 0);
  view->setText("");
  EXPECT_EQ(label->alpha(), 1);

  // Typing posts the change; so does typing elsewhere, which changes nothing here.
  ui::test::UiDriver ui = driver();
  ASSERT_TRUE(ui.tap(view));
  ASSERT_TRUE(ui.type("好"));
  EXPECT_EQ(label->alpha(), 0);
  ASSERT_TRUE(ui.deleteBackward());
  EXPECT_EQ(label->alpha(), 1);
  // A second text view shows that the placeholder follows its own view's text and not just the
  // news that some text changed.
  auto other = ui::TextView::create(Rect(10, 300, 300, 60));
  window_->addSubview(other);
  ASSERT_TRUE(ui.tap(other));
  ASSERT_TRUE(ui.type("别处"));
  EXPECT_EQ(label->alpha(), 1);
}

// Each draw copies the placeholder text into the existing label, but the colour is taken only when
// the label is made. A colour set after the first draw has no effect on it.
TEST_F(SmallControlsTest, PlaceholderTextFollowsLaterDrawsButItsColourDoesNot) {
  auto view = UIPlaceHolderTextView::create(Rect(10, 100, 300, 120));
  window_->addSubview(view);
  view->setPlaceholder("回复");
  env_.runUntilIdle();
  auto label = view->placeHolderLabel();
  ASSERT_TRUE(label);

  view->setPlaceholder("回复楼主");
  view->setPlaceholderColor(ui::Color::red());
  EXPECT_EQ(label->text(), "回复");  // nothing until the next draw
  view->setNeedsDisplay();
  env_.runUntilIdle();
  EXPECT_EQ(view->placeHolderLabel(), label);
  EXPECT_EQ(label->text(), "回复楼主");
  EXPECT_EQ(label->textColor(), ui::Color::lightGray());

  // An emptied placeholder leaves the label as it was and text changes do nothing.
  view->setPlaceholder("");
  // With an empty placeholder, text changes no longer touch the label, so it stays visible even
  // though the view now holds text.
  view->setText("x");
  EXPECT_EQ(label->alpha(), 1);
}

TEST_F(SmallControlsTest, PlaceholderViewFromAnInterfaceFileUsesItsOwnGrey) {
  auto view = UIPlaceHolderTextView::createForInterfaceFile(Rect(0, 0, 300, 100));
  // Called by hand, because the view is created directly and no loader is there to do it.
  view->awakeFromNib();
  EXPECT_EQ(view->placeholderColor(), ui::Color::fromRGB(220, 220, 223));
  view->setPlaceholder("反馈内容");
  window_->addSubview(view);
  env_.runUntilIdle();
  ASSERT_TRUE(view->placeHolderLabel());
  EXPECT_EQ(view->placeHolderLabel()->textColor(), ui::Color::fromRGB(220, 220, 223));
  ASSERT_TRUE(driver().tap(view));
  ASSERT_TRUE(driver().type("慢"));
  EXPECT_EQ(view->placeHolderLabel()->alpha(), 0);

  // The view listens for text changes, and that must not keep it alive. Once the window and the
  // test let go it has to be gone, and typing elsewhere must not reach it.
  std::weak_ptr<UIPlaceHolderTextView> weak = view;
  view->removeFromSuperview();
  view.reset();
  EXPECT_TRUE(weak.expired());
  auto other = ui::TextView::create(Rect(0, 300, 300, 60));
  window_->addSubview(other);
  ASSERT_TRUE(driver().tap(other));
  EXPECT_TRUE(driver().type("后"));  // nobody left to hear it
}

}  // namespace
}  // namespace widgets::test
