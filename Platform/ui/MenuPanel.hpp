#pragma once

#include "Platform/ui/ModalAlert.hpp"

#include <memory>
#include <string>
#include <vector>

namespace ui {

/// The edit menu as drawn on screen: a dark rounded bar of the item titles, centred over
/// the target rect (in screen points) with an arrow pointing at it, or under it when
/// there is no room above. Not modal: a touch elsewhere closes it. Pressing an item
/// hands its title to `chosen`; closing it otherwise hands nothing. Made by the menu
/// controller.
class MenuPanel : public ModalAlert {
 public:
  using Chosen = std::function<void(const std::string& title)>;
  using Closed = std::function<void()>;
  static constexpr double kHeight = 36;
  static constexpr double kArrow = 8;

  static std::shared_ptr<MenuPanel> create(const std::vector<std::string>& titles, const Rect& target, Chosen chosen,
                                           Closed closed);
  static constexpr base::ClassInfo kClass{"MenuPanel", &ModalAlert::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void show() { present(); }
  bool pointsDown() const { return pointsDown_; }
  bool dimsBackground() const override { return false; }
  bool isModal() const override { return false; }
  void touchedOutside() override;
  void renderContent(ImageContext& context) const override;

 protected:
  void buildPanel() override;
  void notifyClicked(long index) override;

 private:
  MenuPanel() = default;
  Rect target_;
  bool pointsDown_ = true;
  double arrowX_ = 0;
  Chosen chosen_;
  Closed closed_;
};

}  // namespace ui
