#pragma once

#include "Platform/ui/TableView.hpp"
#include "Platform/ui/ViewController.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class Label;
}  // namespace ui

/// The whole of a chat text too long for its bubble, read a piece at a time: the pieces
/// (ChatLongText::pieceEnd) are the rows of a table, more added when the reader comes
/// within a screen of the end, so each step lays out a piece or two whatever the length.
/// Pushed by the chat screen; main thread only.
class ChatFullTextViewController : public ui::ViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
 public:
  static constexpr double kMargin = 12;

  static std::shared_ptr<ChatFullTextViewController> create(std::string text);
  ~ChatFullTextViewController() override;

  static constexpr base::ClassInfo kClass{"ChatFullTextViewController", &ui::ViewController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::string& text() const { return text_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  // The pieces shown so far, in order; the last one ends the text once isComplete().
  size_t piecesShown() const { return pieces_.size(); }
  std::string_view pieceAt(size_t index) const;
  bool isComplete() const { return !pieces_.empty() && pieces_.back().end == text_.size(); }

  void viewDidLoad() override;

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  // Within a screen of the end, further pieces join (on the next turn).
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 private:
  explicit ChatFullTextViewController(std::string text) : text_(std::move(text)) {}
  bool nearTheEnd() const;
  // Adds pieces until the rows reach two screens past the one shown, or the text ends.
  void fillTwoScreens();
  void showNextPiece();
  // A label as every piece is drawn in, `width` wide.
  static std::shared_ptr<ui::Label> makeLabel(double width);

  struct Piece {
    size_t begin = 0;
    size_t end = 0;
    double height = 0;  // measured when it joins
  };
  std::string text_;
  std::vector<Piece> pieces_;
  std::shared_ptr<ui::TableView> tableView_;
  bool fillPending_ = false;
};
