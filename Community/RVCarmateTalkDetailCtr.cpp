/*
 * Shows one car-mate talk as an outer scroll view that holds the talk's header with the comment
 * table below it. The header is drawn from dict_, which starts as the list's row; applyOpeningTalk
 * or applyTalk puts the server's record in its place and UIUpdate lays the header out again.
 * Comments take their own path: getCommentData and loadMoreData set startid_, getData sends it,
 * and applyComments replaces or extends dataArr_. UIInit has to run before the requests, because
 * the reply handlers use the views it builds. scrollViewDidScroll couples the two scroll views so
 * that header and comments move as one.
 */
#include "Community/RVCarmateTalkDetailCtr.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "Community/CarMateTalkCommentListCell.hpp"
#include "Community/RVEditView.hpp"
#include "Community/TalkRecord.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/kit/PhotoViewer.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Platform/ui/Window.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UIImage+WQFramework.hpp"
#include "Widgets/UIViewController+NavigationItem.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace {

// Cursor of the first comment page. applyComments compares against it to tell a reload, which
// replaces the rows, from a further page, which adds to them.
constexpr const char* kTalkDetailFirstPage = "0";
// Shared by the label's font, the displayed text, its measured size and the featured mark's frame.
// These have to agree, or the text would not fit the frame computed for it.
constexpr double kTalkDetailTextFont = 14;
// Gives both the height reported for the section header and the height of the view drawn there.
constexpr double kTalkDetailSectionHeader = 8;
// The status bar, the opaque navigation bar and the bottom bar.
constexpr double kTalkDetailChrome = 104;

ui::Color talkDetailTextColor() {
  return ui::Color::fromRGB(51, 51, 51);
}

std::shared_ptr<ui::Label> talkDetailLabel(double size, const ui::Color& color) {
  auto label = ui::Label::create();
  label->setFont(ui::Font::system(size));
  label->setTextColor(color);
  return label;
}

}  // namespace

// The constructor is protected, so std::make_shared cannot reach it and the object is created with
// new here. UIInit later locks a weak reference to the screen, which needs a shared_ptr as owner.
std::shared_ptr<RVCarmateTalkDetailCtr> RVCarmateTalkDetailCtr::initWithInfo(const base::Value& record) {
  return std::shared_ptr<RVCarmateTalkDetailCtr>(new RVCarmateTalkDetailCtr(record));
}

// UIInit comes first because the comment replies touch tableView_ and pullToLoadMore_. Two
// independent requests then go out, one for the comments and one for the talk's detail, and their
// replies may arrive in either order.
void RVCarmateTalkDetailCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  UIInit();
  getCommentData();
  // A list row has no place and no praisers: the time line would read "1分钟前 " until
  // some refresh. Quiet: the comments' loading toast is the screen's, and on a failure
  // the row still shows.
  auto [onReply, onFailure] =
      replyTo(this, &RVCarmateTalkDetailCtr::applyOpeningTalk, [](RVCarmateTalkDetailCtr&, const std::string&) {});
  ComData::shareInstance()->getTopicInfoDetailWithTopicId(dict_["carmatetopicid"], onReply, onFailure);
}

void RVCarmateTalkDetailCtr::UIInit() {
  auto self = base::weakSelf(this);
  auto strong = self.lock();
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  const double W = screen.width();
  const double H = screen.height();

  setTitle("车友话题");
  auto backBt = ui::Button::create(ui::Rect(0, 0, 44, 44));
  backBt->setImage(AppUtils::stretchImage(ui::Image::named("ic_arrow_left_white"), ui::EdgeInsets{0, 13, 0, 1}));
  backBt->addTarget(ui::makeTargetAction(strong, "back", &RVCarmateTalkDetailCtr::back),
                    ui::ControlEvent::kTouchUpInside);
  NavigationItem::setLeftBackButton(*this, backBt);

  // Ends where the bottom bar starts. On a 568-point-high screen it is 568 - 104 = 464 high, and
  // commentView_ takes the 40 points from y = 464. The 104 includes those 40 and leaves 64 for the
  // status and navigation bars.
  mainScroll_ = RVScrollView2::create(ui::Rect(0, 0, W, H - kTalkDetailChrome));
  mainScroll_->setDelegate(self);
  // scrollViewDidScroll receives the events of both scroll views and knows the outer one by this
  // tag.
  mainScroll_->setTag(kMainScrollTag);
  mainScroll_->setDelaysContentTouches(false);
  mainScroll_->setBackgroundColor(ui::Color::white());
  view()->addSubview(mainScroll_);

  headImgView_ = ui::ImageView::create(ui::Rect(20, 12, 40, 40));
  headImgView_->layer().setCornerRadius(5);
  headImgView_->setClipsToBounds(true);
  headImgView_->setUserInteractionEnabled(true);
  nameLb_ = talkDetailLabel(13, talkDetailTextColor());
  brandImg_ = ui::ImageView::create();
  featuredMark_ = ui::View::create();
  featuredMark_->setBackgroundColor(TalkRecord::featuredMarkColor());
  contentLabel_ = talkDetailLabel(kTalkDetailTextFont, talkDetailTextColor());
  contentLabel_->setNumberOfLines(0);
  mutilImgView_ = ui::View::create();
  bottomView_ = ui::View::create();
  zanBt_ = TalkRecord::countButton("zan_flag");
  zanBt_->setImageEdgeInsets(ui::EdgeInsets{0, -5, 0, 0});
  zanBt_->setHidden(true);
  commentBt_ = TalkRecord::countButton("comment_flag");
  commentBt_->setImageEdgeInsets(ui::EdgeInsets{2, -5, 0, 0});
  // This button only displays the comment count, so it takes no touches.
  commentBt_->setUserInteractionEnabled(false);
  timeLabel_ = talkDetailLabel(10, ui::Color::fromRGB(171, 171, 171));
  bottomView_->addSubview(zanBt_);
  bottomView_->addSubview(commentBt_);
  bottomView_->addSubview(timeLabel_);
  praiseView_ = ui::View::create();
  praiseView_->setBackgroundColor(ui::Color::fromRGB(241, 241, 241));
  praiselabel_ = talkDetailLabel(13, talkDetailTextColor());
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
           headImgView_, nameLb_, brandImg_, featuredMark_, contentLabel_, mutilImgView_, bottomView_, praiseView_}) {
    mainScroll_->addSubview(v);
  }

  // Must run before the table is created: the table's top is taken from praiseView_'s frame, which
  // UIUpdate sets.
  UIUpdate(dict_);

  // The table is as tall as the visible part of mainScroll_, so once the header has scrolled away
  // the comments fill the whole area.
  tableView_ = ui::TableView::create(ui::Rect(0, praiseView_->frame().maxY() + 35, W, H - kTalkDetailChrome));
  tableView_->setDelegate(self);
  tableView_->setDataSource(self);
  tableView_->setSeparatorInset(ui::EdgeInsets{0, 48, 0, 0});
  AppUtils::setExtraCellLineHidden(tableView_);
  mainScroll_->addSubview(tableView_);
  pullToLoadMore_ = PullToLoadMore::create(tableView_);
  pullToLoadMore_->setDelegate(self);
  tableView_->addSubview(pullToLoadMore_);
  // The extra point makes the outer range slightly longer than the header. With the table's top at
  // 300 and a visible height of 464, the content is 765 high, so the outer view can reach offset
  // 301, and scrollViewDidScroll holds it at 300.
  mainScroll_->setContentSize(ui::Size{W, tableView_->frame().maxY() + 1});

  commentView_ = ui::View::create(ui::Rect(0, H - kTalkDetailChrome, W, kBottomBarHeight));
  commentView_->setBackgroundColor(WQFramework::themeBgColor());
  view()->addSubview(commentView_);

  praiseBt_ = ui::Button::create(ui::Rect(10, 3, 34, 34));
  praiseBt_->setAccessibilityIdentifier("talk.praise");
  praiseBt_->setBackgroundColor(ui::Color::white());
  praiseBt_->layer().setCornerRadius(3);
  praiseBt_->layer().setBorderWidth(1);
  praiseBt_->layer().setBorderColor(ui::Color::fromRGB(223, 223, 223));
  const ui::ImagePtr zan = ui::Image::named("zan_ic");
  praiseBt_->setImage(zan);
  // The tinted picture for the selected state is set only when a theme colour exists; otherwise
  // the button has just its plain picture.
  if (auto theme = WQFramework::themeColor()) {
    praiseBt_->setImage(WQFramework::imageWithTintColor(zan, *theme), ui::ControlState::kSelected);
  }
  // The starting state comes from the list's record. UIUpdate does not touch this button, so
  // afterwards only praised changes it.
  praiseBt_->setSelected(dict_["isPraise"].integerValue() == 1);
  praiseBt_->addTarget(ui::makeTargetAction(strong, "clickPraise:", &RVCarmateTalkDetailCtr::clickPraise),
                       ui::ControlEvent::kTouchUpInside);
  commentView_->addSubview(praiseBt_);

  const double praiseRight = praiseBt_->frame().maxX();
  // Fills the bar to the right of the praise button with a 10-point margin: on a 320-point-wide
  // screen praiseRight is 44, so it starts at 49, is 261 wide and ends at 310.
  replayBt_ = ui::Button::create(ui::Rect(praiseRight + 5, 3, W - praiseRight - 15, 34));
  replayBt_->setBackgroundColor(ui::Color::white());
  replayBt_->layer().setCornerRadius(4);
  replayBt_->setClipsToBounds(true);
  replayBt_->setTitle("回复楼主");
  replayBt_->titleLabel()->setFont(ui::Font::system(12));
  replayBt_->setTitleColor(ui::Color::systemGray());
  replayBt_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::left);
  replayBt_->setContentEdgeInsets(ui::EdgeInsets{0, 10, 0, 0});
  replayBt_->addTarget(ui::makeTargetAction(strong, "clickReplay", &RVCarmateTalkDetailCtr::clickReplay),
                       ui::ControlEvent::kTouchUpInside);
  commentView_->addSubview(replayBt_);
}

// Lays the header out from top to bottom, each block placed from the frame of the one before:
// avatar, name, text, photos, counts, praisers. The order of the steps therefore matters, since a
// frame read too early would still be that of the previous record. It runs once while the screen
// is built and again for each applied detail, so it must cope with views that are already filled.
void RVCarmateTalkDetailCtr::UIUpdate(const base::Value& record) {
  auto strong = base::weakSelf(this).lock();
  const double W = ui::Screen::mainScreen()->bounds().width();

  ui::ImageLoader::loadImage(headImgView_, TalkRecord::text(record, "avator"), ui::Image::named("defaultAvator"));
  const ui::Rect head = headImgView_->frame();
  const std::string nickname = TalkRecord::text(record, "nickname");
  nameLb_->setText(nickname);
  nameLb_->setFrame(
      ui::Rect(head.maxX() + 10, head.y(), AppUtils::sizeWithFont(ui::Font::system(13), nickname).width, 20));
  const ui::Rect name = nameLb_->frame();

  const std::string brand = TalkRecord::text(record, "probrandimg");
  brandImg_->setFrame(ui::Rect(name.maxX() + 2, name.y(), 20, 20));
  // Views are reused between records, so the hidden state is set both ways: a record without a
  // brand picture hides one shown earlier.
  brandImg_->setHidden(brand.empty());
  if (!brand.empty()) { ui::ImageLoader::loadImage(brandImg_, brand, ui::Image::named("defaultAvator")); }

  const ui::AttributedString shown = TalkRecord::displayText(record, kTalkDetailTextFont, talkDetailTextColor());
  // The wrapping width leaves room for the avatar and the margins. The avatar ends at 60, so a
  // 320-point-wide screen gives 240 points of text starting at x = 70 and ending at 310 at the
  // latest.
  const ui::Size textSize = AppUtils::getsize(shown.string(), W - head.maxX() - 20, kTalkDetailTextFont);
  contentLabel_->setAttributedText(shown);
  contentLabel_->setFrame(ui::Rect(name.x(), name.maxY(), textSize.width, textSize.height));
  const ui::Rect text = contentLabel_->frame();
  featuredMark_->setHidden(!TalkRecord::isFeatured(record));
  // Derived from the text's frame, so it has to follow contentLabel_'s setFrame above.
  featuredMark_->setFrame(TalkRecord::featuredMarkFrame(text, kTalkDetailTextFont));

  const auto photos = TalkRecord::fillPhotoGrid(*mutilImgView_, record);
  for (const auto& photo : photos) {
    photo->setUserInteractionEnabled(true);
    photo->addGestureRecognizer(
        ui::TapGestureRecognizer::create(strong, "tapPhoto:", &RVCarmateTalkDetailCtr::tapPhoto));
  }
  // Without photos the grid gets no width, and the row of counts follows 5 points below whatever
  // height photoGridHeight returns.
  mutilImgView_->setFrame(
      ui::Rect(text.x(), text.maxY(), photos.empty() ? 0 : W - text.x(), TalkRecord::photoGridHeight(photos.size())));

  bottomView_->setFrame(ui::Rect(0, mutilImgView_->frame().maxY() + 5, W, 30));
  const ui::Font countFont = ui::Font::system(14);
  const std::string comments = TalkRecord::text(record, "topiccomnum");
  const double c = AppUtils::sizeWithFont(countFont, comments).width;
  commentBt_->setTitle(comments);
  // The counts are placed from the right edge inwards. On a 320-point-wide screen with a comment
  // count 8 wide, this button starts at 284 and ends at 305. A praise count 16 wide then puts
  // zanBt_ at 235 to 264, which leaves 20 points between the two.
  commentBt_->setFrame(ui::Rect(W - 20 - c - 8, 0, c + 13, 30));
  const std::string praises = TalkRecord::text(record, "topiczan");
  const double z = AppUtils::sizeWithFont(countFont, praises).width;
  zanBt_->setTitle(praises);
  zanBt_->setFrame(ui::Rect(commentBt_->frame().x() - 13 - z - 20, 0, z + 13, 30));
  timeLabel_->setText(fmt::format("{} {}{}", TalkRecord::timeText(record), TalkRecord::text(record, "province"),
                                  TalkRecord::text(record, "cityname")));
  timeLabel_->setFrame(ui::Rect(text.x(), 0, 120, 30));

  // Clears the avatars of the previous record. The list of subviews is copied first, because
  // removing a view changes the list being walked. praiselabel_ is taken out as well; its member
  // pointer keeps it alive until it is added again below.
  for (const auto& old : std::vector<std::shared_ptr<ui::View>>(praiseView_->subviews())) {
    old->removeFromSuperview();
  }
  praiseView_->setFrame(ui::Rect(text.x(), bottomView_->frame().maxY(), W - text.x() - 20, 45));
  const std::vector<std::string> praisers = TalkRecord::urls(record, "praise");
  // Avatars stand 33 points apart and are 28 wide, so the fifth and last spans x = 137 to 165.
  // Further praisers appear only in the count.
  for (size_t i = 0; i < std::min(praisers.size(), kPraiseAvatars); ++i) {
    auto avatar = ui::ImageView::create(ui::Rect(5 + 33 * static_cast<double>(i), 8, 28, 28));
    ui::ImageLoader::loadImage(avatar, praisers[i], ui::Image::named("defaultAvator"));
    praiseView_->addSubview(avatar);
  }
  const std::string praiseText = fmt::format("{}人赞过", praises);
  // Measured at size 14 while the label draws at 13, so the frame is slightly wider than the text.
  // It is set against the right edge of praiseView_.
  const double p = AppUtils::sizeWithFont(ui::Font::system(14), praiseText).width;
  praiselabel_->setText(praiseText);
  praiselabel_->setFrame(ui::Rect(praiseView_->frame().width() - p, 8, p, 28));
  praiseView_->addSubview(praiselabel_);
}

void RVCarmateTalkDetailCtr::back() {
  auto keep = base::weakSelf(this).lock();  // the pop may drop the last owner
  if (auto nav = navigationController()) { nav->popViewControllerAnimated(true); }
  // Hands over the record applied last, or the opening row if no detail was applied. dict_ belongs
  // to this object, so the object has to outlive the pop, which keep ensures.
  if (backBlock_) { backBlock_(dict_); }
}

// --- Praise and reply -------------------------------------------------------------

void RVCarmateTalkDetailCtr::clickPraise() {
  AlertUtils::showLoadingWithMessage("请稍候", view());
  auto [onReply, onFailure] = replyTo(this, &RVCarmateTalkDetailCtr::praised);
  ComData::shareInstance()->putPriaseWithTopicId(dict_["carmatetopicid"], onReply, onFailure);
}

// The button flips only once the server has accepted the request, so a failed one leaves it as it
// was. The new count and praisers come from the refresh that follows, not from local arithmetic.
void RVCarmateTalkDetailCtr::praised(const base::Value& /*reply*/) {
  praiseBt_->setSelected(!praiseBt_->isSelected());
  AlertUtils::hideToastInView(view());
  updateData();
}

void RVCarmateTalkDetailCtr::updateData() {
  auto [onReply, onFailure] = replyTo(this, &RVCarmateTalkDetailCtr::applyTalk);
  ComData::shareInstance()->getTopicInfoDetailWithTopicId(dict_["carmatetopicid"], onReply, onFailure);
}

// Applies a refresh made after a praise or a comment. The record is replaced whole, not merged, so
// later requests take carmatetopicid from the server's version.
void RVCarmateTalkDetailCtr::applyTalk(const base::Value& reply) {
  AlertUtils::hideToastInView(view());
  const base::Value data = reply["data"];
  if (!data.isDictionary()) { return; }  // keep the header of the record we have
  // Set before the redraw and never reset: from here on a late reply to the opening request is
  // ignored, since it may hold counts from before the praise or comment.
  refreshed_ = true;
  dict_ = data.deepCopy();
  UIUpdate(dict_);
}

// Leaves the toast alone, because the one on show belongs to the comment request. It does not set
// refreshed_ either, so a later refresh can still replace this record.
void RVCarmateTalkDetailCtr::applyOpeningTalk(const base::Value& reply) {
  const base::Value data = reply["data"];
  if (refreshed_ || !data.isDictionary()) { return; }
  dict_ = data.deepCopy();
  UIUpdate(dict_);
}

void RVCarmateTalkDetailCtr::clickReplay() {
  auto app = ui::Application::sharedApplication();
  auto window = app ? app->keyWindow() : nullptr;
  if (!window) { return; }
  auto box = RVEditView::create();
  // The box reports the typed text back through sendClickContent.
  box->setDelegate(std::static_pointer_cast<RVEditViewDelegate>(base::weakSelf(this).lock()));
  window->addSubview(box);
  box->focus();
}

void RVCarmateTalkDetailCtr::sendClickContent(const std::string& content) {
  AlertUtils::showLoadingWithMessage("请稍候", view());
  auto [onReply, onFailure] = replyTo(this, &RVCarmateTalkDetailCtr::commented);
  ComData::shareInstance()->commentWithTopicId(dict_["carmatetopicid"], content, onReply, onFailure);
}

// Reloads the comments from the first page, which drops any further pages already loaded, and
// refreshes the header shortly afterwards.
void RVCarmateTalkDetailCtr::commented(const base::Value& /*reply*/) {
  AlertUtils::hideToastInView(view());
  getCommentData();
  // The delayed task holds the screen weakly, so it does not keep a closed screen alive; if the
  // screen is gone by then, no refresh is sent.
  base::RunLoop::main().postDelayed(kUpdateDelaySeconds, [self = base::weakSelf(this)] {
    if (auto later = self.lock()) { later->updateData(); }
  });
}

void RVCarmateTalkDetailCtr::tapPhoto(const std::shared_ptr<ui::GestureRecognizer>& sender) {
  // A missing sender or a view that is not an image view ends the call here, before any viewer is
  // created.
  auto tapped = sender ? std::dynamic_pointer_cast<ui::ImageView>(sender->view()) : nullptr;
  if (!tapped) { return; }
  std::vector<ui::PhotoViewerPhoto> photos;
  // Every entry gets the tapped view as its source, whichever photo it stands for. The tapped
  // view's tag picks the first photo shown, so it has to be the index into topicimgarr.
  for (const auto& url : TalkRecord::urls(dict_, "topicimgarr")) { photos.push_back({url, tapped}); }
  auto viewer = ui::PhotoViewer::create();
  viewer->setPhotos(std::move(photos));
  viewer->setCurrentPhotoIndex(tapped->tag());
  viewer->show();
}

// --- Comments ---------------------------------------------------------------------

void RVCarmateTalkDetailCtr::getCommentData() {
  startid_ = kTalkDetailFirstPage;
  getData();
}

void RVCarmateTalkDetailCtr::loadMoreData() {
  // The cursor is the number of rows held: after 10 comments it asks from "10". With no rows it
  // becomes "0", so the reply is handled as a first page.
  startid_ = std::to_string(dataArr_.size());
  getData();
}

void RVCarmateTalkDetailCtr::PullToLoadMoreViewShouldRefresh(PullToLoadMore& /*view*/) {
  loadMoreData();
}

void RVCarmateTalkDetailCtr::getData() {
  AlertUtils::showLoadingWithMessage("请稍侯", view());
  // The cursor travels with the request. startid_ may have moved on by the time the reply arrives,
  // and applyComments must judge the reply by what was asked.
  const std::string cursor = startid_;
  auto [onReply, onFailure] = replyTo(
      this, [cursor](RVCarmateTalkDetailCtr& screen, const base::Value& reply) { screen.applyComments(cursor, reply); },
      &RVCarmateTalkDetailCtr::commentsFailed);
  ComData::shareInstance()->getCommentListWithTopicId(dict_["carmatetopicid"], cursor, kPageSize, onReply, onFailure);
}

// An empty or non-array reply counts as no rows. For the first page that empties the list; for a
// further page the rows held stay and a message tells the user there is no more.
void RVCarmateTalkDetailCtr::applyComments(const std::string& cursor, const base::Value& reply) {
  const base::Value data = reply["data"];
  const bool hasRows = data.isArray() && data.size() > 0;
  if (cursor == kTalkDetailFirstPage) {
    dataArr_ = hasRows ? data.deepCopy() : base::Value::array();
    tableView_->reloadData();
  } else if (hasRows) {
    for (const auto& row : data.items()) { dataArr_.append(row); }
    tableView_->reloadData();
  }
  // Runs whether or not rows came, so the pull-up control leaves its loading state in each case.
  pullToLoadMore_->finishedLoading();
  AlertUtils::hideToastInView(view());
  // Comes after the loading toast is hidden; the other way round, the hide could take this message
  // away too.
  if (cursor != kTalkDetailFirstPage && !hasRows) { AlertUtils::showToastWithMessage("没有数据", view()); }
}

// The rows held stay as they are. startid_ needs no rollback, since getCommentData and
// loadMoreData each set it anew before fetching.
void RVCarmateTalkDetailCtr::commentsFailed(const std::string& message) {
  AlertUtils::showToastWithMessage(message, view());
  pullToLoadMore_->finishedLoading();
}

int RVCarmateTalkDetailCtr::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) {
  return static_cast<int>(dataArr_.size());
}

// Takes a reusable cell or creates one and fills it. Both the display and the height go through
// here, so a row is measured with the same content it shows.
std::shared_ptr<CarMateTalkCommentListCell> RVCarmateTalkDetailCtr::commentCell(ui::TableView& tableView,
                                                                                const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<CarMateTalkCommentListCell>(
      tableView.dequeueReusableCellWithIdentifier(CarMateTalkCommentListCell::kIdentifier));
  if (!cell) { cell = CarMateTalkCommentListCell::create(); }
  cell->setData(dataArr_.at(static_cast<size_t>(indexPath.row)), indexPath.row, dict_["userid"]);
  return cell;
}

std::shared_ptr<ui::TableViewCell> RVCarmateTalkDetailCtr::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                 const ui::IndexPath& indexPath) {
  return commentCell(tableView, indexPath);
}

// Fills a cell just to read its height, so setData must leave the cell's frame at its final
// height. Each height query costs a full fill.
double RVCarmateTalkDetailCtr::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  return commentCell(tableView, indexPath)->frame().height();
}

double RVCarmateTalkDetailCtr::heightForHeaderInSection(ui::TableView& /*tableView*/, int /*section*/) {
  return kTalkDetailSectionHeader;
}

std::shared_ptr<ui::View> RVCarmateTalkDetailCtr::viewForHeaderInSection(ui::TableView& /*tableView*/,
                                                                         int /*section*/) {
  auto header = ui::View::create(ui::Rect(0, 0, ui::Screen::mainScreen()->bounds().width(), kTalkDetailSectionHeader));
  header->setBackgroundColor(ui::Color::fromRGB(241, 241, 241));
  return header;
}

// Makes the outer view and the table scroll as one: the header scrolls away first, then the
// comments move, and pulling down at the top of the comments brings the header back.
void RVCarmateTalkDetailCtr::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (!tableView_ || !mainScroll_) { return; }  // still being built
  const double top = tableView_->frame().y();
  if (scrollView.tag() == kMainScrollTag) {
    const ui::Point offset = scrollView.contentOffset();
    // Keeps the outer offset between 0 and the table's top, so the table never moves above the
    // visible area and the header is not pulled down.
    if (offset.y > top) {
      scrollView.setContentOffset(ui::Point{offset.x, top});
    } else if (offset.y < 0) {
      scrollView.setContentOffset(ui::Point{offset.x, 0});
    }
    return;
  }
  if (&scrollView != tableView_.get()) { return; }
  const ui::Point outer = mainScroll_->contentOffset();
  const ui::Point inner = tableView_->contentOffset();
  // While the header is still partly visible, or the table is pulled below its start, the table's
  // movement goes to the outer view and the table returns to 0. With top = 300, outer 100 and
  // inner 15 become 115 and 0; outer 300 and inner -10 become 290 and 0. At outer 300 and inner 20
  // nothing is changed and the comments scroll by themselves. The 1-point tolerance lets an outer
  // offset of 299.5 count as arrived.
  if (outer.y < top - 1 || inner.y < 0) {
    mainScroll_->setContentOffset(ui::Point{outer.x, outer.y + inner.y});
    tableView_->setContentOffset(ui::Point{0, 0});
  }
}
