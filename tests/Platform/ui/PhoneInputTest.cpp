// What a person types with and taps: the keyboard drawn in its frame, the caret, a text
// view that scrolls, the edit menu on screen and the notification banner.
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/ActionSheet.hpp"
#include "Platform/ui/AlertView.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Driver.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/KeyboardPanel.hpp"
#include "Platform/ui/MenuController.hpp"
#include "Platform/ui/MenuPanel.hpp"
#include "Platform/ui/SwipeGestureRecognizer.hpp"
#include "Platform/ui/TextField.hpp"
#include "Platform/ui/TextView.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Platform/ui/ViewQuery.hpp"
#include "Platform/ui/Window.hpp"
#include "Platform/ui/WindowRenderer.hpp"
#include "tests/support/Pictures.hpp"
#include "tests/support/ReferencePicture.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

class PhoneInputTest : public testing::Test {
 protected:
  PhoneInputTest() {
    Keyboard::resetForTesting();
    KeyboardPanel::setDrawsInput(true);
    window_->setRootViewController(controller_);
    window_->makeKeyAndVisible();
  }
  ~PhoneInputTest() override {
    Keyboard::resetForTesting();
    KeyboardPanel::setDrawsInput(false);
  }

  // The colour of the pixel at a point of the rendered window.
  static Color pixelAt(const ImagePtr& image, Point p) {
    cairo_surface_t* surface = image->surface();
    cairo_surface_flush(surface);
    const int scale = image->pixelWidth() / 320;
    const auto* row =
        cairo_image_surface_get_data(surface) + static_cast<int>(p.y * scale) * cairo_image_surface_get_stride(surface);
    const std::uint32_t argb = reinterpret_cast<const std::uint32_t*>(row)[static_cast<int>(p.x * scale)];
    return Color::fromRGB((argb >> 16) & 0xff, (argb >> 8) & 0xff, argb & 0xff);
  }

  base::test::TaskEnvironment env_;
  std::shared_ptr<Window> window_ = Window::create(Rect(0, 0, 320, 568));
  std::shared_ptr<ViewController> controller_ = ViewController::create();
};

TEST_F(PhoneInputTest, TheKeyboardsKeysTypeShiftAndChangePage) {
  KeyboardPanel keyboard(Size{320, Keyboard::kHeight});
  auto centre = [&](const std::string& label) {
    for (const auto& key : keyboard.keys()) {
      if (key.label == label) { return Point{key.rect.midX(), key.rect.midY()}; }
    }
    ADD_FAILURE() << "no key " << label;
    return Point{-100, -100};
  };
  for (const auto& key : keyboard.keys()) {
    EXPECT_TRUE(Rect(0, 0, 320, Keyboard::kHeight).contains(key.rect.origin)) << key.label;
    EXPECT_LE(key.rect.maxY(), Keyboard::kHeight) << key.label;
  }
  EXPECT_EQ(keyboard.pressAt(centre("q")).type, "q");
  EXPECT_EQ(keyboard.pressAt(centre("⇧")).type, std::nullopt);
  EXPECT_EQ(keyboard.pressAt(centre("M")).type, "M");
  EXPECT_EQ(keyboard.pressAt(centre("m")).type, "m") << "shift holds for one letter";
  EXPECT_TRUE(keyboard.pressAt(centre("⌫")).deleteBackward);
  EXPECT_EQ(keyboard.pressAt(centre("空格")).type, " ");
  EXPECT_EQ(keyboard.pressAt(centre("换行")).type, "\n");
  keyboard.pressAt(centre("123"));
  EXPECT_TRUE(keyboard.showsDigits());
  EXPECT_EQ(keyboard.pressAt(centre("7")).type, "7");
  // A point in the gap between two keys goes to the nearer one; far off, nothing.
  const Point q = centre("1");
  EXPECT_EQ(keyboard.pressAt(Point{q.x, q.y + 22}).type, "1");
  EXPECT_EQ(keyboard.pressAt(Point{-50, -50}).type, std::nullopt);
}

TEST_F(PhoneInputTest, TheKeyboardIsDrawnInItsFrameWhileUp) {
  auto field = TextField::create(Rect(10, 100, 300, 30));
  controller_->view()->addSubview(field);
  const Point inKeyboard{160, 568 - 3};
  EXPECT_EQ(pixelAt(WindowRenderer::render(*window_), inKeyboard), Color::white());
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_EQ(pixelAt(WindowRenderer::render(*window_), inKeyboard), Color::fromRGB(209, 213, 219));
  // The caret stands in the empty field, at its left.
  auto image = WindowRenderer::render(*window_);
  EXPECT_EQ(pixelAt(image, Point{field->frame().minX(), field->frame().midY()}), Color::fromRGB(0, 122, 255));
  field->resignFirstResponder();
  EXPECT_EQ(pixelAt(WindowRenderer::render(*window_), inKeyboard), Color::white());
}

// The prompt that asks for a message: its field has the focus, so the keyboard lies over
// the dimming and its keys type into the field, whose text keeps off its border. An
// action sheet raised over a field of the window leaves the keyboard under its dimming,
// out of reach.
TEST_F(PhoneInputTest, AnAlertsFieldTypesWithTheKeyboardOverTheDimming) {
  const Color keyboardGrey = Color::fromRGB(209, 213, 219);
  const Point inKeyboard{160, 568 - 3};
  auto alert = AlertView::create("", "说点什么吧", {}, "取消", {"确定"});
  alert->setAlertViewStyle(AlertViewStyle::plainTextInput);
  alert->show();
  auto field = alert->textFieldAtIndex(0);
  ASSERT_TRUE(field->isFirstResponder());
  ASSERT_TRUE(Keyboard::isVisible());
  EXPECT_EQ(pixelAt(WindowRenderer::render(*window_), inKeyboard), keyboardGrey) << "dimmed as if disabled";

  // A finger on the keys "q", shift and "Q" types into the alert's field.
  Driver driver(window_);
  const Rect keys = Keyboard::frame();
  auto keyCentre = [&](const std::string& label) {
    for (const auto& key : KeyboardPanel::shared().keys()) {
      if (key.label == label) { return Point{keys.x() + key.rect.midX(), keys.y() + key.rect.midY()}; }
    }
    ADD_FAILURE() << "no key " << label;
    return Point{-100, -100};
  };
  EXPECT_TRUE(KeyboardPanel::takesTouchAt(keyCentre("q")));
  EXPECT_TRUE(driver.pressKeyAt(keyCentre("q")).ok());
  EXPECT_TRUE(driver.pressKeyAt(keyCentre("⇧")).ok());
  EXPECT_TRUE(driver.pressKeyAt(keyCentre("Q")).ok());
  EXPECT_EQ(field->text(), "qQ");
  EXPECT_TRUE(field->isFirstResponder());

  // The text starts a few points inside the field's border, not on it.
  ASSERT_TRUE(driver.type("你好，周末一起去看车吧").ok());
  auto image = WindowRenderer::render(*window_);
  const Rect onScreen = ViewQuery::frameOnScreen(*field);
  EXPECT_EQ(onScreen, field->frame().offsetBy(alert->frame().x(), alert->frame().y()));
  double firstInk = onScreen.maxX();
  for (double x = onScreen.minX() + 1; x < onScreen.maxX() && firstInk == onScreen.maxX(); x += 0.5) {
    for (double y = onScreen.minY() + 2; y < onScreen.maxY() - 2; y += 0.5) {
      if (pixelAt(image, Point{x, y}).r < 0.5) {
        firstInk = x;
        break;
      }
    }
  }
  EXPECT_GE(firstInk - onScreen.minX(), 4) << "the text touches the field's border";
  EXPECT_LT(firstInk - onScreen.minX(), 10);
  EXPECT_TRUE(test::writePicture(image, test::picturePath("ui-alert-prompt-keyboard.png")));
  alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), /*animated=*/false);
  env_.runUntilIdle();
  EXPECT_FALSE(Keyboard::isVisible());

  // A sheet over a focused field of the window: the keyboard stays under its dimming.
  auto windowField = TextField::create(Rect(10, 100, 300, 30));
  controller_->view()->addSubview(windowField);
  ASSERT_TRUE(windowField->becomeFirstResponder());
  auto sheet = ActionSheet::create("", {}, "取消", std::nullopt, {"拍照"});
  sheet->showInView(controller_->view());
  EXPECT_FALSE(KeyboardPanel::takesTouchAt(keyCentre("q")));
  EXPECT_FALSE(driver.pressKeyAt(keyCentre("q")).ok());
  EXPECT_EQ(windowField->text(), "");
  EXPECT_NE(pixelAt(WindowRenderer::render(*window_), inKeyboard), keyboardGrey);
}

TEST_F(PhoneInputTest, ALongTextScrollsToTheCaretAndByDragAndWheel) {
  auto view = TextView::create(Rect(10, 80, 300, 120));
  view->setFont(Font::system(15));
  controller_->view()->addSubview(view);
  Driver driver(window_);
  ASSERT_TRUE(driver.tap(view).ok());
  std::string text;
  for (int line = 1; line <= 20; ++line) { text += "第" + std::to_string(line) + "行\n"; }
  ASSERT_TRUE(driver.type(text + "最后").ok());
  ASSERT_GT(view->contentHeight(), 300);
  // The caret at the end is in sight: the text scrolled by the overflow.
  const Rect caret = view->caretRect();
  EXPECT_GT(view->contentOffsetY(), view->contentHeight() - 130);
  EXPECT_LE(caret.maxY(), view->bounds().height());
  EXPECT_GE(caret.minY(), 0);
  EXPECT_NEAR(view->contentOffsetY(), view->contentHeight() - view->bounds().height(), 1);

  // A drag down shows the top again, and does not move the focus.
  const double bottom = view->contentOffsetY();
  ASSERT_TRUE(driver.drag(view, Point{150, 10}, Point{150, 110}).ok());
  EXPECT_DOUBLE_EQ(view->contentOffsetY(), bottom - 100);
  for (int i = 0; i < 10; ++i) { (void)driver.drag(view, Point{150, 10}, Point{150, 110}); }
  EXPECT_EQ(view->contentOffsetY(), 0);
  EXPECT_TRUE(view->isFirstResponder());
  view->setContentOffsetY(1e6);
  EXPECT_DOUBLE_EQ(view->contentOffsetY(), view->contentHeight() - view->bounds().height());
  // Typing again brings the caret back into sight from the top.
  view->setContentOffsetY(0);
  ASSERT_TRUE(driver.type("。").ok());
  EXPECT_LE(view->caretRect().maxY(), view->bounds().height());
  // A view whose scrolling is off stays at the top.
  view->setScrollEnabled(false);
  view->setContentOffsetY(50);
  EXPECT_EQ(view->contentOffsetY(), 0);
}

// The responder whose menu items answer.
class MenuBubble : public View {
 public:
  static std::shared_ptr<MenuBubble> create(Rect frame, std::vector<std::string>* log) {
    auto bubble = std::shared_ptr<MenuBubble>(new MenuBubble(frame));
    bubble->answer("copyMenuAction:", [log](const base::Value&) { log->push_back("copyMenuAction:"); });
    bubble->answer("deleteMenuAction:", [log](const base::Value&) { log->push_back("deleteMenuAction:"); });
    return bubble;
  }
  bool canBecomeFirstResponder() override { return true; }

 private:
  explicit MenuBubble(Rect frame) : View(frame) {}
};

TEST_F(PhoneInputTest, TheEditMenuShowsOverTheBubbleAndItsItemsAnswer) {
  std::vector<std::string> log;
  auto bubble = MenuBubble::create(Rect(100, 300, 150, 40), &log);
  controller_->view()->addSubview(bubble);
  ASSERT_TRUE(bubble->becomeFirstResponder());
  auto menu = MenuController::sharedMenuController();
  menu->setMenuItems({{"复制", "copyMenuAction:"}, {"删除", "deleteMenuAction:"}});
  menu->setTargetRect(bubble->bounds(), bubble);
  menu->setMenuVisible(true);
  auto panel = menu->panel();
  ASSERT_TRUE(panel);
  ASSERT_EQ(Application::sharedApplication()->alerts().size(), 1u);
  EXPECT_EQ(panel->buttonTitles(), (std::vector<std::string>{"复制", "删除"}));
  // Above the bubble, centred on it, pointing down at it.
  EXPECT_TRUE(panel->pointsDown());
  EXPECT_DOUBLE_EQ(panel->frame().maxY(), 300);
  EXPECT_NEAR(panel->frame().midX(), 175, 0.5);
  EXPECT_FALSE(panel->isModal());

  // The 删除 item answers a tap, as the automation's press does.
  Driver driver(window_);
  ASSERT_TRUE(driver.pressAlertButton("删除").ok());
  EXPECT_EQ(log, std::vector<std::string>{"deleteMenuAction:"});
  EXPECT_FALSE(menu->isMenuVisible());
  EXPECT_TRUE(Application::sharedApplication()->alerts().empty());

  // Near the top it opens below; a touch elsewhere closes it and chooses nothing.
  bubble->setFrame(Rect(100, 22, 150, 40));
  menu->setMenuVisible(true);
  ASSERT_TRUE(menu->panel());
  EXPECT_FALSE(menu->panel()->pointsDown());
  EXPECT_DOUBLE_EQ(menu->panel()->frame().minY(), 62);
  menu->panel()->touchedOutside();
  EXPECT_FALSE(menu->isMenuVisible());
  EXPECT_TRUE(Application::sharedApplication()->alerts().empty());
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(PhoneInputTest, ANotificationInTheBackgroundShowsABannerUntilShortlyAfterReturning) {
  auto app = Application::sharedApplication();
  app->launch();
  LocalNotification note;
  note.alertBody = "收到一条新消息";
  app->presentLocalNotificationNow(note);
  EXPECT_FALSE(app->banner()) << "in the foreground the app hears it";
  app->enterBackground();
  app->presentLocalNotificationNow(note);
  ASSERT_TRUE(app->banner());
  EXPECT_EQ(app->banner()->alertBody, "收到一条新消息");
  env_.fastForwardBy(600);
  EXPECT_TRUE(app->banner()) << "kept while in the background";
  EXPECT_EQ(pixelAt(WindowRenderer::render(*window_), Point{30, 30}), Color::fromRGB(85, 179, 245));
  app->enterForeground();
  env_.fastForwardBy(Application::kBannerSeconds - 0.1);
  EXPECT_TRUE(app->banner());
  env_.fastForwardBy(0.2);
  EXPECT_FALSE(app->banner());
}

}  // namespace
}  // namespace ui
