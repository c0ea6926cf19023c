#pragma once

#include "AppCore/BaseController.hpp"
#include "Community/RVEditViewDelegate.hpp"
#include "Community/RVScrollView2.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TableView.hpp"
#include "Widgets/PullToLoadMore.hpp"

#include <functional>
#include <memory>
#include <string>

class CarMateTalkCommentListCell;

/// One car-mate talk: a header with the poster, the text, the photos (tapped: a
/// zoomable viewer), the counts, time and place and up to five praisers' avatars; below
/// it the comments with their floors in pages of 10; at the bottom a praise button and
/// "回复楼主", which opens the reply box over the window. The header is drawn from the
/// list's record and refreshed from the server only after a praise or a comment. Going
/// back hands the current record to the back block, after the pop. Main thread only.
class RVCarmateTalkDetailCtr : public BaseController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public PullToLoadMoreViewDelegate,
                               public RVEditViewDelegate {
 public:
  static constexpr const char* kPageSize = "10";
  static constexpr int kMainScrollTag = 101;
  static constexpr double kBottomBarHeight = 40;
  static constexpr double kUpdateDelaySeconds = 0.1;
  static constexpr size_t kPraiseAvatars = 5;

  using BackBlock = std::function<void(const base::Value& record)>;

  // initWithInfo: a TalkRecord.
  static std::shared_ptr<RVCarmateTalkDetailCtr> initWithInfo(const base::Value& record);

  static constexpr base::ClassInfo kClass{"RVCarmateTalkDetailCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void setBackBlock(BackBlock block) { backBlock_ = std::move(block); }
  const base::Value& dict() const { return dict_; }
  const base::Value& dataArr() const { return dataArr_; }
  const std::string& startid() const { return startid_; }

  const std::shared_ptr<RVScrollView2>& mainScroll() const { return mainScroll_; }
  const std::shared_ptr<ui::ImageView>& headImgView() const { return headImgView_; }
  const std::shared_ptr<ui::Label>& nameLb() const { return nameLb_; }
  const std::shared_ptr<ui::ImageView>& brandImg() const { return brandImg_; }
  const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
  const std::shared_ptr<ui::View>& mutilImgView() const { return mutilImgView_; }
  const std::shared_ptr<ui::View>& bottomView() const { return bottomView_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::Button>& zanBt() const { return zanBt_; }
  const std::shared_ptr<ui::Button>& commentBt() const { return commentBt_; }
  const std::shared_ptr<ui::View>& praiseView() const { return praiseView_; }
  const std::shared_ptr<ui::Label>& praiselabel() const { return praiselabel_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<PullToLoadMore>& pullToLoadMore() const { return pullToLoadMore_; }
  const std::shared_ptr<ui::View>& commentView() const { return commentView_; }
  const std::shared_ptr<ui::Button>& praiseBt() const { return praiseBt_; }
  const std::shared_ptr<ui::Button>& replayBt() const { return replayBt_; }

  // Draws the header from the list row at once and asks for the talk's detail, whose
  // reply brings what a list row lacks (the place, the praisers) and redraws the header.
  void viewDidLoad() override;
  void back();
  void clickPraise();
  void clickReplay();
  void tapPhoto(const std::shared_ptr<ui::GestureRecognizer>& sender);
  void sendClickContent(const std::string& content) override;
  // Refreshes the header from the server.
  void updateData();
  void getCommentData();

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  bool answersHeightForHeaderInSection() const override { return true; }
  double heightForHeaderInSection(ui::TableView& tableView, int section) override;
  bool answersViewForHeaderInSection() const override { return true; }
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void PullToLoadMoreViewShouldRefresh(PullToLoadMore& view) override;

 protected:
  explicit RVCarmateTalkDetailCtr(base::Value record) : dict_(std::move(record)) {}

 private:
  void praised(const base::Value& reply);
  void applyTalk(const base::Value& reply);
  // The opening detail: applied unless a later refresh has answered first.
  void applyOpeningTalk(const base::Value& reply);
  void commented(const base::Value& reply);
  void applyComments(const std::string& cursor, const base::Value& reply);
  void commentsFailed(const std::string& message);
  void UIInit();
  void UIUpdate(const base::Value& record);
  void loadMoreData();
  void getData();
  std::shared_ptr<CarMateTalkCommentListCell> commentCell(ui::TableView& tableView, const ui::IndexPath& indexPath);

  BackBlock backBlock_;
  base::Value dict_;
  bool refreshed_ = false;  // a refresh after a praise or comment has been applied
  base::Value dataArr_ = base::Value::array();
  std::string startid_ = "0";
  std::shared_ptr<RVScrollView2> mainScroll_;
  std::shared_ptr<ui::ImageView> headImgView_;
  std::shared_ptr<ui::Label> nameLb_;
  std::shared_ptr<ui::ImageView> brandImg_;
  std::shared_ptr<ui::Label> contentLabel_;
  std::shared_ptr<ui::View> featuredMark_;
  std::shared_ptr<ui::View> mutilImgView_;
  std::shared_ptr<ui::View> bottomView_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::Button> zanBt_;
  std::shared_ptr<ui::Button> commentBt_;
  std::shared_ptr<ui::View> praiseView_;
  std::shared_ptr<ui::Label> praiselabel_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<PullToLoadMore> pullToLoadMore_;
  std::shared_ptr<ui::View> commentView_;
  std::shared_ptr<ui::Button> praiseBt_;
  std::shared_ptr<ui::Button> replayBt_;
};
