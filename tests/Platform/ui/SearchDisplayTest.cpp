/*
 * Drives a search bar and its results table from the first focus to the end of the search. One
 * owner object is bar delegate, search delegate and results data source, so a typed text goes from
 * the text field to the owner's reload answer, and from there into the row count the table shows.
 * The tests focus the field first, which makes the search active, and then compare the owner's
 * records with the controller's state.
 */
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/SearchBar.hpp"
#include "Platform/ui/SearchDisplayController.hpp"
#include "Platform/ui/TableViewCell.hpp"
#include "Platform/ui/ViewController.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ui;

// The search's owner: answers rows for the typed text and counts reload answers.
class SearchOwner : public SearchDisplayDelegate, public TableViewDataSource, public SearchBarDelegate {
 public:
  // The row count is the text's length, so "ab" gives 2 rows. An empty text returns before rows is
  // written, so a refused reload leaves the old count in place.
  bool shouldReloadTableForSearchString(SearchDisplayController&, const std::string& text) override {
    asked.push_back(text);
    if (text.empty()) { return false; }
    rows = static_cast<int>(text.size());
    return true;
  }
  void searchDisplayControllerDidEndSearch(SearchDisplayController&) override { ++ended; }
  int numberOfRowsInSection(TableView&, int) override { return rows; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) override {
    return TableViewCell::create();
  }
  bool searchBarShouldBeginEditing(SearchBar&) override {
    ++beginAsked;
    return true;
  }
  std::vector<std::string> asked;
  int rows = 0;
  int ended = 0;
  int beginAsked = 0;
};

class SearchDisplayTest : public testing::Test {
 protected:
  // The bar ends at y 64 (20 + 44), and the expected frame of the results depends on that.
  SearchDisplayTest() {
    Keyboard::resetForTesting();
    contents_->view()->setFrame(Rect(0, 0, 320, 480));
    bar_->setFrame(Rect(0, 20, 320, 44));
    contents_->view()->addSubview(bar_);
    bar_->setDelegate(owner_);
    search_->setDelegate(owner_);
    search_->setSearchResultsDataSource(owner_);
  }
  base::test::TaskEnvironment env_;
  std::shared_ptr<ViewController> contents_ = ViewController::create();
  std::shared_ptr<SearchBar> bar_ = SearchBar::create();
  // Must stay below bar_ and contents_: members are initialised in declaration order and this one
  // reads both.
  std::shared_ptr<SearchDisplayController> search_ = SearchDisplayController::create(bar_, contents_);
  std::shared_ptr<SearchOwner> owner_ = std::make_shared<SearchOwner>();
};

TEST_F(SearchDisplayTest, TypingShowsTheResultsBelowTheBarAndEndingHidesThem) {
  EXPECT_FALSE(search_->isActive());
  bar_->textField()->becomeFirstResponder();
  EXPECT_EQ(owner_->beginAsked, 1);
  EXPECT_TRUE(search_->isActive());
  EXPECT_FALSE(search_->isShowingResults());  // no text yet

  bar_->textField()->insertText("ab");
  EXPECT_EQ(owner_->asked, (std::vector<std::string>{"ab"}));  // one keystroke
  ASSERT_TRUE(search_->isShowingResults());
  const auto& table = *search_->searchResultsTableView();
  // The results fill what is left under the bar: 480 - 64 = 416.
  EXPECT_EQ(table.frame(), Rect(0, 64, 320, 416));
  EXPECT_EQ(const_cast<TableView&>(table).numberOfRowsInSection(0), 2);

  search_->setActive(false);
  EXPECT_EQ(bar_->text(), "");
  EXPECT_FALSE(search_->isShowingResults());
  EXPECT_EQ(owner_->ended, 1);
}

TEST_F(SearchDisplayTest, AnEmptyTextHidesTheResultsWithoutAReload) {
  bar_->textField()->becomeFirstResponder();
  bar_->textField()->insertText("x");
  ASSERT_TRUE(search_->isShowingResults());
  bar_->textField()->deleteBackward();
  EXPECT_FALSE(search_->isShowingResults());
  EXPECT_EQ(owner_->rows, 1);  // the owner was asked, kept its results, no reload
}

}  // namespace
