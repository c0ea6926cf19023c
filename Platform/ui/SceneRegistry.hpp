#pragma once

#include "Platform/base/Object.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class View;
class ViewController;

// How a segue shows its destination: pushed on the source's navigation controller
// (presented when there is none), or presented modally.
enum class SegueKind { push, modal };

/// One performance of a storyboard segue, handed to the source's prepareForSegue.
class StoryboardSegue {
 public:
  StoryboardSegue(std::string identifier, std::shared_ptr<ViewController> source,
                  std::shared_ptr<ViewController> destination, SegueKind kind)
      : identifier_(std::move(identifier)),
        source_(std::move(source)),
        destination_(std::move(destination)),
        kind_(kind) {}

  const std::string& identifier() const { return identifier_; }
  const std::shared_ptr<ViewController>& sourceViewController() const { return source_; }
  const std::shared_ptr<ViewController>& destinationViewController() const { return destination_; }
  SegueKind kind() const { return kind_; }

 private:
  std::string identifier_;
  std::shared_ptr<ViewController> source_;
  std::shared_ptr<ViewController> destination_;
  SegueKind kind_;
};

/// Storyboards and interface files, as factories registered in code by each subsystem:
/// a storyboard scene ("Main"/"tab", "EditInfo"/"editInfoNav") is a factory of a
/// controller (which may hold others, as a navigation controller with its root); an
/// interface file ("RVMapCell") is a factory of its top-level objects, given the owner
/// so it can wire the owner's outlets and actions. Segues are registered per storyboard
/// by identifier (optionally only from one source scene).
///
/// A controller made from a storyboard knows its storyboard and scene identifier, and so
/// do the controllers inside it that have none of their own (with an empty identifier);
/// each gets awakeFromNib once. Views made by an interface file know it
/// (isFromInterfaceFile). Main thread only.
class SceneRegistry {
 public:
  using SceneFactory = std::function<std::shared_ptr<ViewController>()>;
  using NibFactory =
      std::function<std::vector<std::shared_ptr<base::Object>>(const std::shared_ptr<base::Object>& owner)>;

  struct SegueInfo {
    std::string destination;  // scene identifier in the same storyboard
    SegueKind kind = SegueKind::push;
  };

  SceneRegistry() = delete;

  // Registering again under the same names replaces the factory.
  static void registerScene(std::string storyboard, std::string identifier, SceneFactory factory);
  // The scene instantiateInitialViewController makes.
  static void setInitialScene(std::string storyboard, std::string identifier);
  static bool hasScene(std::string_view storyboard, std::string_view identifier);
  // A new controller each call; null for an unknown storyboard or identifier.
  static std::shared_ptr<ViewController> instantiateViewController(std::string_view storyboard,
                                                                   std::string_view identifier);
  static std::shared_ptr<ViewController> instantiateInitialViewController(std::string_view storyboard);

  // An empty source scene: the segue leads from any scene of the storyboard.
  static void registerSegue(std::string storyboard, std::string identifier, SegueInfo info,
                            std::string sourceIdentifier = "");
  // The segue for a source scene (its own registration first, then the storyboard-wide one).
  static std::optional<SegueInfo> segue(std::string_view storyboard, std::string_view sourceIdentifier,
                                        std::string_view identifier);

  static void registerNib(std::string name, NibFactory factory);
  static bool hasNib(std::string_view name);
  // The file's top-level objects, in order; empty for an unknown name. Every view in
  // them (subviews included) is marked as made from a file, then gets awakeFromNib
  // (parents before their subviews).
  static std::vector<std::shared_ptr<base::Object>> loadNibNamed(std::string_view name,
                                                                 const std::shared_ptr<base::Object>& owner);
  // The same for a file a class keeps to itself, loaded without registering it.
  static std::vector<std::shared_ptr<base::Object>> loadNib(const NibFactory& factory,
                                                            const std::shared_ptr<base::Object>& owner);
  // True for a view that an interface file made; false for views made in code (the
  // same as view.isFromInterfaceFile()).
  static bool isFromInterfaceFile(const View& view);

  // Forgets every scene, segue and file.
  static void clearForTesting();

 private:
  static void markFromFile(const std::shared_ptr<View>& view);
  static void awake(const std::shared_ptr<View>& view);
  static void adopt(const std::shared_ptr<ViewController>& controller, std::string_view storyboard,
                    std::string_view identifier);
};

}  // namespace ui
