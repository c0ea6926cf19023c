/*
 * Checks the runtime class information of the UI types in two ways. The first test works from
 * types alone, pairing each listed class with its base and its expected name. The second creates a
 * few objects and questions them through base::Object references, so the answers have to come from
 * the real type of the object and not from the type of the reference.
 */
#include "Platform/ui/ActionSheet.hpp"
#include "Platform/ui/ActivityIndicator.hpp"
#include "Platform/ui/AlertView.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Control.hpp"
#include "Platform/ui/GestureRecognizer.hpp"
#include "Platform/ui/ImagePicker.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/LongPressGestureRecognizer.hpp"
#include "Platform/ui/ModalAlert.hpp"
#include "Platform/ui/NavigationBar.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/PanGestureRecognizer.hpp"
#include "Platform/ui/PickerView.hpp"
#include "Platform/ui/ProgressView.hpp"
#include "Platform/ui/Responder.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/SearchBar.hpp"
#include "Platform/ui/Slider.hpp"
#include "Platform/ui/SwipeGestureRecognizer.hpp"
#include "Platform/ui/TabBar.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Platform/ui/TabBarItem.hpp"
#include "Platform/ui/TableView.hpp"
#include "Platform/ui/TableViewCell.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Platform/ui/TextField.hpp"
#include "Platform/ui/TextView.hpp"
#include "Platform/ui/View.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Platform/ui/VisualEffectView.hpp"
#include "Platform/ui/Window.hpp"
#include "tests/support/ClassInfoCheck.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each entry gives the class, the base expected for it and its name without the namespace. Entries
// stand alone, so their order does not matter, and a new class needs an entry of its own to be
// covered.
TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  base::test::expectClassInfo<ui::ActivityIndicator, ui::View>("ActivityIndicator");
  base::test::expectClassInfo<ui::Responder, base::Object>("Responder");
  base::test::expectClassInfo<ui::BarButtonItem, base::Object>("BarButtonItem");
  base::test::expectClassInfo<ui::Application, ui::Responder>("Application");
  base::test::expectClassInfo<ui::TextField, ui::Control>("TextField");
  // The nearest base is given, not a distant one: ActionSheet names ModalAlert, and the entry for
  // ModalAlert in turn names View.
  base::test::expectClassInfo<ui::ActionSheet, ui::ModalAlert>("ActionSheet");
  base::test::expectClassInfo<ui::PickerView, ui::View>("PickerView");
  base::test::expectClassInfo<ui::SearchBar, ui::View>("SearchBar");
  base::test::expectClassInfo<ui::TableViewCellContentView, ui::View>("TableViewCellContentView");
  base::test::expectClassInfo<ui::TableViewCell, ui::View>("TableViewCell");
  base::test::expectClassInfo<ui::PanGestureRecognizer, ui::GestureRecognizer>("PanGestureRecognizer");
  base::test::expectClassInfo<ui::ModalAlert, ui::View>("ModalAlert");
  base::test::expectClassInfo<ui::Window, ui::View>("Window");
  base::test::expectClassInfo<ui::TabBarButton, ui::Control>("TabBarButton");
  base::test::expectClassInfo<ui::TabBar, ui::View>("TabBar");
  base::test::expectClassInfo<ui::TableView, ui::ScrollView>("TableView");
  base::test::expectClassInfo<ui::LongPressGestureRecognizer, ui::GestureRecognizer>("LongPressGestureRecognizer");
  base::test::expectClassInfo<ui::Slider, ui::Control>("Slider");
  // The longest ancestries are covered link by link. ImagePicker leads to NavigationController,
  // then ViewController, Responder and Object, each step being checked by its own entry.
  base::test::expectClassInfo<ui::ImagePicker, ui::NavigationController>("ImagePicker");
  base::test::expectClassInfo<ui::GestureRecognizer, base::Object>("GestureRecognizer");
  base::test::expectClassInfo<ui::ProgressView, ui::View>("ProgressView");
  base::test::expectClassInfo<ui::Label, ui::View>("Label");
  // Unlike TextField, which is a Control, TextView sits directly under View.
  base::test::expectClassInfo<ui::TextView, ui::View>("TextView");
  base::test::expectClassInfo<ui::ScrollView, ui::View>("ScrollView");
  base::test::expectClassInfo<ui::TapGestureRecognizer, ui::GestureRecognizer>("TapGestureRecognizer");
  base::test::expectClassInfo<ui::TabBarController, ui::ViewController>("TabBarController");
  base::test::expectClassInfo<ui::View, ui::Responder>("View");
  base::test::expectClassInfo<ui::Control, ui::View>("Control");
  base::test::expectClassInfo<ui::NavigationBar, ui::View>("NavigationBar");
  base::test::expectClassInfo<ui::Button, ui::Control>("Button");
  base::test::expectClassInfo<ui::NavigationController, ui::ViewController>("NavigationController");
  base::test::expectClassInfo<ui::ViewController, ui::Responder>("ViewController");
  base::test::expectClassInfo<ui::SwipeGestureRecognizer, ui::GestureRecognizer>("SwipeGestureRecognizer");
  base::test::expectClassInfo<ui::AlertView, ui::ModalAlert>("AlertView");
  base::test::expectClassInfo<ui::ImageView, ui::View>("ImageView");
  base::test::expectClassInfo<ui::TabBarItem, base::Object>("TabBarItem");
  base::test::expectClassInfo<ui::VisualEffectView, ui::View>("VisualEffectView");
}

// The classes whose name and kind disagreed before.
TEST(ClassInfoTest, ObjectsReportTheirOwnNameAndTheirBases) {
  // The four objects differ in depth: the two items derive straight from Object, the recogniser
  // has one class in between, and the button has three.
  auto item = ui::BarButtonItem::create("Done", ui::BarButtonItemStyle::plain);
  auto tab = ui::TabBarItem::create("Home");
  auto tap = ui::TapGestureRecognizer::create();
  auto button = ui::Button::create();
  struct Case {
    // A reference, so a case does not keep its object alive. The objects are held in the named
    // locals above, which outlast the table.
    const base::Object& object;
    const char* name;
    // The class itself and its ancestors up to the root, since isKindOfClass has to accept the
    // whole chain and not just the nearest base.
    std::vector<const char*> kinds;
  };
  const Case cases[] = {
      {*item, "BarButtonItem", {"BarButtonItem", "Object"}},
      {*tab, "TabBarItem", {"TabBarItem", "Object"}},
      {*tap, "TapGestureRecognizer", {"TapGestureRecognizer", "GestureRecognizer", "Object"}},
      {*button, "Button", {"Button", "Control", "View", "Responder", "Object"}},
  };
  for (const auto& c : cases) {
    // Adds the case's name to a failure message, as all four cases share the same checks.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.object.className(), c.name);
    for (const char* kind : c.kinds) { EXPECT_TRUE(c.object.isKindOfClass(kind)) << kind; }
    // Label is a real class but an ancestor of none of these objects. For the button it is a
    // separate branch under View, so sharing a base must not be enough to match.
    EXPECT_FALSE(c.object.isKindOfClass("Label"));
    EXPECT_FALSE(c.object.isKindOfClass(""));
  }
}

}  // namespace
