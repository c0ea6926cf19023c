#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/AlertView.hpp"
#include "Platform/ui/TableView.hpp"
#include "Platform/ui/TextField.hpp"
#include "Platform/ui/ViewController.hpp"

#include <memory>
#include <optional>
#include <string>

/// Add a friend by chat user name: the typed name becomes the one result row (no lookup
/// takes place); tapping it asks for a greeting and sends the friend request through the
/// chat service, then closes the screen. The own name, a friend, a contact already asked
/// and a user who already asked are refused before anything is sent. No screen of the
/// app opens it. Main thread only.
class AddFriendViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public ui::TextFieldDelegate,
                                public ui::AlertViewDelegate {
 public:
  static constexpr double kHeaderHeight = 60;
  static constexpr double kRowHeight = 50;
  static constexpr const char* kCellIdentifier = "AddFriendCell";

  // initWithStyle:
  static std::shared_ptr<AddFriendViewController> create(ui::TableViewStyle style = ui::TableViewStyle::plain);

  static constexpr base::ClassInfo kClass{"AddFriendViewController", &ui::ViewController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // The result rows (user names).
  const base::Value& dataSource() const { return dataSource_; }
  // Made on first use.
  const std::shared_ptr<ui::TextField>& textField();
  const std::shared_ptr<ui::View>& headerView();
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::optional<ui::IndexPath>& selectedIndexPath() const { return selectedIndexPath_; }

  void viewDidLoad() override;
  void searchAction();
  void back();
  bool didBuddyExist(const std::string& username) const;
  bool hasSendBuddyRequest(const std::string& username) const;
  void showMessageAlertView();
  void sendFriendApplyAtIndexPath(const ui::IndexPath& indexPath, const std::string& message);

  bool textFieldShouldReturn(ui::TextField& field) override;
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 protected:
  explicit AddFriendViewController(ui::TableViewStyle style);

 private:
  // An alert titled "prompt" with the message and one "ok" button.
  void showPrompt(const std::string& message);

  ui::TableViewStyle style_;
  base::Value dataSource_ = base::Value::array();
  std::shared_ptr<ui::TextField> textField_;
  std::shared_ptr<ui::View> headerView_;
  std::shared_ptr<ui::TableView> tableView_;
  std::optional<ui::IndexPath> selectedIndexPath_;
};
