/*
 * Keeps factories for scenes and interface files, plus segue records, in one set of process-wide
 * tables and runs the factories on request. A scene's controller goes through adopt, which names
 * it and the controllers inside it, then wakes the ones it named. An interface file's views are
 * first marked and then woken. Registration has to come before lookup: a miss gives null, an empty
 * list or no value. The tables have no lock, so calls must stay on one thread.
 */
#include "Platform/ui/SceneRegistry.hpp"

#include "Platform/base/ResetRegistry.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/View.hpp"
#include "Platform/ui/ViewController.hpp"

#include <map>

namespace ui {

namespace {

struct Registry {
  std::map<std::pair<std::string, std::string>, SceneRegistry::SceneFactory, std::less<>> scenes;
  // Storyboard to scene identifier. The scene need not exist when this is set; if it is still
  // unknown at instantiation, the result is null.
  std::map<std::string, std::string, std::less<>> initial;
  // (storyboard, source scene or "", segue identifier)
  std::map<std::tuple<std::string, std::string, std::string>, SceneRegistry::SegueInfo, std::less<>> segues;
  std::map<std::string, SceneRegistry::NibFactory, std::less<>> nibs;
};

// The tables are built on first use, so they exist however early a registration runs.
Registry& registry() {
  static auto* r = new Registry;  // process-wide, never destroyed
  base::registerResetForTesting("ui::SceneRegistry", &SceneRegistry::clearForTesting);
  return *r;
}

}  // namespace

void SceneRegistry::registerScene(std::string storyboard, std::string identifier, SceneFactory factory) {
  registry().scenes[{std::move(storyboard), std::move(identifier)}] = std::move(factory);
}

void SceneRegistry::setInitialScene(std::string storyboard, std::string identifier) {
  registry().initial[std::move(storyboard)] = std::move(identifier);
}

bool SceneRegistry::hasScene(std::string_view storyboard, std::string_view identifier) {
  return registry().scenes.count({std::string(storyboard), std::string(identifier)}) > 0;
}

std::shared_ptr<ViewController> SceneRegistry::instantiateViewController(std::string_view storyboard,
                                                                         std::string_view identifier) {
  auto it = registry().scenes.find({std::string(storyboard), std::string(identifier)});
  if (it == registry().scenes.end()) { return nullptr; }
  // Running a copy keeps the function alive even if the factory replaces its own registration or
  // clears the tables.
  auto factory = it->second;  // the factory may register more scenes
  auto controller = factory();
  if (!controller) { return nullptr; }
  adopt(controller, storyboard, identifier);
  return controller;
}

// Walks the controller tree with an explicit stack. An empty storyboardName_ means not yet
// adopted: a child that its factory made through instantiateViewController already has its names,
// so it keeps them and is not woken again, though its children are still visited. For
// "EditInfo"/"editInfoNav" holding a plain root, both get the storyboard "EditInfo", but only the
// outer one gets the identifier.
void SceneRegistry::adopt(const std::shared_ptr<ViewController>& controller, std::string_view storyboard,
                          std::string_view identifier) {
  std::vector<std::shared_ptr<ViewController>> made;
  std::vector<std::shared_ptr<ViewController>> pending{controller};
  while (!pending.empty()) {
    auto c = pending.back();
    pending.pop_back();
    if (c->storyboardName_.empty()) {
      c->storyboardName_ = std::string(storyboard);
      c->storyboardIdentifier_ = c == controller ? std::string(identifier) : std::string();
      made.push_back(c);
    }
    for (auto& child : c->childViewControllers()) { pending.push_back(child); }
  }
  // Waking waits until the walk is over, so each awakeFromNib sees the whole tree named and may
  // change the children without disturbing the walk.
  for (auto& c : made) { c->awakeFromNib(); }
}

std::shared_ptr<ViewController> SceneRegistry::instantiateInitialViewController(std::string_view storyboard) {
  auto it = registry().initial.find(storyboard);
  if (it == registry().initial.end()) { return nullptr; }
  // The identifier is copied because the factory may call setInitialScene, which would change the
  // stored string while it is still needed for adopt.
  return instantiateViewController(storyboard, std::string(it->second));
}

void SceneRegistry::registerSegue(std::string storyboard, std::string identifier, SegueInfo info,
                                  std::string sourceIdentifier) {
  // The key puts the source scene before the segue identifier, the reverse of the parameter order.
  registry().segues[{std::move(storyboard), std::move(sourceIdentifier), std::move(identifier)}] = std::move(info);
}

std::optional<SceneRegistry::SegueInfo> SceneRegistry::segue(std::string_view storyboard,
                                                             std::string_view sourceIdentifier,
                                                             std::string_view identifier) {
  auto& segues = registry().segues;
  auto key = std::make_tuple(std::string(storyboard), std::string(sourceIdentifier), std::string(identifier));
  if (auto it = segues.find(key); it != segues.end()) { return it->second; }
  // Blanking the source turns the key into the storyboard-wide one: after ("Main", "tab", "edit")
  // misses, ("Main", "", "edit") is tried.
  std::get<1>(key).clear();
  if (auto it = segues.find(key); it != segues.end()) { return it->second; }
  return std::nullopt;
}

void SceneRegistry::registerNib(std::string name, NibFactory factory) {
  registry().nibs[std::move(name)] = std::move(factory);
}

bool SceneRegistry::hasNib(std::string_view name) {
  return registry().nibs.count(name) > 0;
}

std::vector<std::shared_ptr<base::Object>> SceneRegistry::loadNibNamed(std::string_view name,
                                                                       const std::shared_ptr<base::Object>& owner) {
  auto it = registry().nibs.find(name);
  if (it == registry().nibs.end()) { return {}; }
  auto factory = it->second;  // the factory may load other files
  return loadNib(factory, owner);
}

// Top-level objects that are not views are returned in their place but are neither marked nor
// woken here.
std::vector<std::shared_ptr<base::Object>> SceneRegistry::loadNib(const NibFactory& factory,
                                                                  const std::shared_ptr<base::Object>& owner) {
  if (!factory) { return {}; }
  auto objects = factory(owner);
  std::vector<std::shared_ptr<View>> views;
  for (auto& object : objects) {
    if (auto view = std::dynamic_pointer_cast<View>(object)) { views.push_back(view); }
  }
  // Every view is marked before any wakes, as all of a file is loaded before
  // awakeFromNib runs.
  for (auto& view : views) { markFromFile(view); }
  for (auto& view : views) { awake(view); }
  return objects;
}

void SceneRegistry::markFromFile(const std::shared_ptr<View>& view) {
  std::vector<std::shared_ptr<View>> pending{view};
  while (!pending.empty()) {
    auto v = pending.back();
    pending.pop_back();
    v->setFromInterfaceFile(true);
    for (auto& subview : v->subviews()) { pending.push_back(subview); }
  }
}

// Wakes the view, then recurses into the subviews it had beforehand. Subviews added during
// awakeFromNib are not woken by this pass, and removed ones still are.
void SceneRegistry::awake(const std::shared_ptr<View>& view) {
  auto subviews = view->subviews();  // awakeFromNib may change them
  view->awakeFromNib();
  for (auto& subview : subviews) { awake(subview); }
}

bool SceneRegistry::isFromInterfaceFile(const View& view) {
  return view.isFromInterfaceFile();
}

void SceneRegistry::clearForTesting() {
  // Assigning empty tables in place keeps references from registry() valid.
  registry() = Registry{};
}

}  // namespace ui
