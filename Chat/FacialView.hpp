#pragma once

#include "Platform/ui/View.hpp"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
}  // namespace ui

/// What the emoji page tells the panel that owns it; every call is optional.
class FacialViewDelegate {
 public:
  virtual ~FacialViewDelegate() = default;
  virtual void selectedFacialView(const std::string& str) { (void)str; }
  // The page passes no string (an empty one).
  virtual void deleteSelected(const std::string& str) { (void)str; }
  virtual void sendFace() {}
};

/// One page of the emoji panel: a grid of 8 × 5 cells holding the 35 faces in order, the
/// send button in the two cells before the last and the delete button in the last one.
/// Taps go to the delegate; nothing happens while none is set.
class FacialView : public ui::View {
 public:
  static constexpr int kColumns = 8;
  static constexpr int kRows = 5;
  static constexpr int kDeleteTag = 10000;

  static std::shared_ptr<FacialView> create(const ui::Rect& frame = {});

  static constexpr base::ClassInfo kClass{"FacialView", &ui::View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // The faces in grid order, taken when the page is made.
  const std::vector<std::string>& faces() const { return faces_; }
  std::shared_ptr<FacialViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<FacialViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // Builds the grid from the page's own frame; the page number and size are not used.
  // Call once.
  void loadFacialView(int page, ui::Size size);

  // The buttons once the grid is built (null before).
  std::shared_ptr<ui::Button> deleteButton() const { return deleteButton_; }
  std::shared_ptr<ui::Button> sendButton() const { return sendButton_; }

 protected:
  explicit FacialView(const ui::Rect& frame);

 private:
  void selected(const std::shared_ptr<ui::Button>& button);
  void deleteTapped();
  void sendTapped();

  std::vector<std::string> faces_;
  std::weak_ptr<FacialViewDelegate> delegate_;
  std::shared_ptr<ui::Button> deleteButton_;
  std::shared_ptr<ui::Button> sendButton_;
};
