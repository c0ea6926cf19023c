/*
 * Checks how controllers and views are made from names: scenes and segues by storyboard, views by
 * interface file. The registry is reached through static calls and holds factories, which the
 * tests register and then run by asking for a scene, performing a segue or reading a controller's
 * view. Small controller and label classes record what is called on them, so that the tests can
 * check the order of marking, waking, preparing and showing. Names that were not registered must
 * give null, false or an empty list.
 */
#include "Platform/ui/SceneRegistry.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/View.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Platform/ui/Window.hpp"
#include "tests/support/AppDriver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

// A form that hands its dictionary to the picker its segue leads to.
class Form : public ViewController {
 public:
  static std::shared_ptr<Form> create() { return std::shared_ptr<Form>(new Form); }
  // Runs while the segue is being performed, before the destination is shown. The title set here
  // combines a value of the source with the destination object, so finding it later on the pushed
  // controller proves that both were the right ones.
  void prepareForSegue(StoryboardSegue& segue, const std::shared_ptr<base::Object>& sender) override {
    prepared.push_back(segue.identifier());
    lastSender = sender.get();
    segue.destinationViewController()->setTitle("picker for " + title());
  }
  // A count and not a flag, so that a second wake-up of the same object would show.
  void awakeFromNib() override { ++awoken; }
  std::vector<std::string> prepared;
  const base::Object* lastSender = nullptr;  // not kept: the sender is often the form itself
  int awoken = 0;
};

// A label that counts its wake-ups from a file.
class WakingLabel : public Label {
 public:
  static std::shared_ptr<WakingLabel> create() { return std::shared_ptr<WakingLabel>(new WakingLabel); }
  void awakeFromNib() override {
    ++awoken;
    // Takes down the mark as it stands during the call. Asking after the load could not tell
    // whether the view was marked before or after it was woken.
    wokeFromFile = isFromInterfaceFile();
  }
  int awoken = 0;
  bool wokeFromFile = false;

 private:
  WakingLabel() : Label(Rect(10, 10, 200, 20)) {}
};

// A screen whose view comes from the interface file named after its class.
class BindingScreen : public ViewController {
 public:
  static std::shared_ptr<BindingScreen> create() { return std::shared_ptr<BindingScreen>(new BindingScreen); }
  // The class name is the key under which the interface file is looked up, so it must equal the
  // name given to registerNib in the test below.
  static constexpr base::ClassInfo kClass{"RVBindingPhoneCtr", &ViewController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }
  // Empty until the view is loaded; the file's factory fills it in through the owner it is handed.
  std::shared_ptr<Label> phoneLabel;  // an outlet
};

// A screen that keeps its interface file to itself: its first top-level view, never
// registered by name.
class PrivateFileScreen : public ViewController {
 public:
  static std::shared_ptr<PrivateFileScreen> create() {
    return std::shared_ptr<PrivateFileScreen>(new PrivateFileScreen);
  }
  void loadView() override {
    // The factory is passed directly and ignores its owner argument. The controller takes its view
    // from the returned list, so the root has to be the first entry.
    loadViewFromNib([](const std::shared_ptr<base::Object>&) {
      auto root = View::create(Rect(0, 0, 320, 568));
      root->addSubview(WakingLabel::create());
      return std::vector<std::shared_ptr<base::Object>>{root};
    });
  }
};

class SceneRegistryTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
  // Runs anew for each test, so the same names are registered again every time.
  SceneRegistryTest() {
    SceneRegistry::registerScene("EditInfo", "editInfoNav", [] {
      // The form is looked up when the navigation scene is made and not when it is registered,
      // which is why its own registration may follow below. Going through the registry also gives
      // the inner form its storyboard identifier and its wake-up.
      auto form =
          std::dynamic_pointer_cast<Form>(SceneRegistry::instantiateViewController("EditInfo", "RVEditInfoCtr"));
      return NavigationController::create(form);
    });
    SceneRegistry::registerScene("EditInfo", "RVEditInfoCtr", [] {
      auto form = Form::create();
      form->setTitle("form");
      return form;
    });
    SceneRegistry::registerScene("EditInfo", "picker", [] { return ViewController::create(); });
    // The last argument names the source scene, so the segue belongs to the form and leads to the
    // picker by a push.
    SceneRegistry::registerSegue("EditInfo", "contentSegue", {"picker", SegueKind::push}, "RVEditInfoCtr");
  }
};

TEST_F(SceneRegistryTest, ScenesAreMadeAnewAndKnowTheirStoryboard) {
  auto nav = std::dynamic_pointer_cast<NavigationController>(
      SceneRegistry::instantiateViewController("EditInfo", "editInfoNav"));
  ASSERT_TRUE(nav);
  EXPECT_EQ(nav->storyboardName(), "EditInfo");
  EXPECT_EQ(nav->storyboardIdentifier(), "editInfoNav");
  auto form = std::dynamic_pointer_cast<Form>(nav->topViewController());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->storyboardIdentifier(), "RVEditInfoCtr");
  // The form was made by a nested call inside the navigation scene's factory, and must still be
  // woken once and not again with its container.
  EXPECT_EQ(form->awoken, 1);
  // The first controller is still held by the test, so a different pointer means a new object and
  // not a reused address.
  EXPECT_NE(SceneRegistry::instantiateViewController("EditInfo", "editInfoNav"), nav);
  EXPECT_FALSE(SceneRegistry::instantiateViewController("EditInfo", "missing"));
  EXPECT_FALSE(SceneRegistry::instantiateViewController("Main", "tab"));
  // A controller made in code, outside a scene, carries no storyboard name.
  EXPECT_TRUE(ViewController::create()->storyboardName().empty());
}

TEST_F(SceneRegistryTest, SegueAsksPreparesAndPushes) {
  auto nav = std::dynamic_pointer_cast<NavigationController>(
      SceneRegistry::instantiateViewController("EditInfo", "editInfoNav"));
  auto window = Window::create();
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  auto form = std::dynamic_pointer_cast<Form>(nav->topViewController());
  // The form passes itself as sender, which is why it stores the sender as a plain pointer: an
  // owning one would keep the form alive through itself.
  EXPECT_TRUE(form->performSegueWithIdentifier("contentSegue", form));
  EXPECT_EQ(form->prepared, std::vector<std::string>{"contentSegue"});
  EXPECT_EQ(form->lastSender, form.get());
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  // Made from "picker for " and the form's own title, "form", and found on the controller that was
  // pushed.
  EXPECT_EQ(nav->topViewController()->title(), "picker for form");
  EXPECT_TRUE(nav->lastTransitionAnimated());
  EXPECT_FALSE(form->performSegueWithIdentifier("noSuchSegue", nullptr));
}

TEST_F(SceneRegistryTest, InterfaceFilesWireTheirOwnerAndMarkTheirViews) {
  SceneRegistry::registerNib("RVBindingPhoneCtr", [](const std::shared_ptr<base::Object>& owner) {
    auto root = View::create(Rect(0, 0, 320, 568));
    auto label = WakingLabel::create();
    root->addSubview(label);
    // The owner is optional for a file: with another kind of owner, or none, the views are still
    // built but no outlet is set.
    if (auto screen = std::dynamic_pointer_cast<BindingScreen>(owner)) {
      screen->setView(root);
      screen->phoneLabel = label;
    }
    return std::vector<std::shared_ptr<base::Object>>{root};
  });
  auto screen = BindingScreen::create();
  // The first read of the view runs the factory, so the outlet checks have to come after it.
  auto view = screen->view();
  ASSERT_TRUE(screen->phoneLabel);
  EXPECT_EQ(screen->phoneLabel->superview(), view);
  EXPECT_TRUE(SceneRegistry::isFromInterfaceFile(*view));
  EXPECT_TRUE(SceneRegistry::isFromInterfaceFile(*screen->phoneLabel));
  auto label = std::dynamic_pointer_cast<WakingLabel>(screen->phoneLabel);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->awoken, 1);
  EXPECT_TRUE(label->wokeFromFile);  // marked before it wakes
  EXPECT_FALSE(SceneRegistry::isFromInterfaceFile(*View::create()));
  EXPECT_TRUE(SceneRegistry::loadNibNamed("nothing", nullptr).empty());
  // A controller without a file gets a plain view made in code.
  auto plain = ViewController::createWithNibName("missing");
  // A missing file does not leave the controller without a view; the fallback exists but bears no
  // mark.
  EXPECT_FALSE(SceneRegistry::isFromInterfaceFile(*plain->view()));
}

TEST_F(SceneRegistryTest, AFileAClassKeepsToItselfIsMarkedAndWokenLikeARegisteredOne) {
  auto screen = PrivateFileScreen::create();
  auto view = screen->view();
  EXPECT_TRUE(SceneRegistry::isFromInterfaceFile(*view));
  ASSERT_EQ(view->subviews().size(), 1u);
  auto label = std::dynamic_pointer_cast<WakingLabel>(view->subviews().front());
  ASSERT_TRUE(label);
  EXPECT_EQ(label->awoken, 1);
  EXPECT_TRUE(label->wokeFromFile);
  // The file took the same path of marking and waking, yet its class name still finds nothing in
  // the registry.
  EXPECT_FALSE(SceneRegistry::hasNib(screen->className()));
  // No factory: nothing is loaded.
  EXPECT_TRUE(SceneRegistry::loadNib({}, nullptr).empty());
}

TEST_F(SceneRegistryTest, InitialSceneIsTheOneSet) {
  SceneRegistry::setInitialScene("EditInfo", "picker");
  EXPECT_EQ(SceneRegistry::instantiateInitialViewController("EditInfo")->storyboardIdentifier(), "picker");
  // No initial scene was set for this storyboard, so the result is null and not some other scene.
  EXPECT_FALSE(SceneRegistry::instantiateInitialViewController("Main"));
}

}  // namespace
}  // namespace ui
