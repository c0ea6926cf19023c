#pragma once

#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/ViewController.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Button;
class ChoiceSheet;
class PhotoBrowser;
class ZoomingPhotoPage;

/// One photo of a browser: a picture at hand or the address of one.
struct BrowserPhoto {
  ImagePtr image;
  std::string url;

  static BrowserPhoto photoWithImage(ImagePtr image) { return {std::move(image), {}}; }
  static BrowserPhoto photoWithURL(std::string url) { return {nullptr, std::move(url)}; }
};

/// Where a browser's photos come from.
class PhotoBrowserDataSource {
 public:
  virtual ~PhotoBrowserDataSource() = default;
  virtual long numberOfPhotosInPhotoBrowser(PhotoBrowser& browser) = 0;
  // Nothing for an index without a photo.
  virtual std::optional<BrowserPhoto> photoAtIndex(PhotoBrowser& browser, long index) = 0;
};

/// A full-screen photo browser screen, usually the root of a navigation controller
/// presented modally: zoomable photos swiped sideways, "n / count" as the title, "完成"
/// to dismiss, and a bottom bar with the previous and next arrows (when shown) and the
/// action button, whose menu saves the shown photo to the album. A tap on a photo shows
/// or hides the bars; unless they are always shown they hide again after 5 s. There is
/// no grid and no selection (the options are kept, and read as off). The data source
/// is held weakly and read on reloadData.
class PhotoBrowser : public ViewController, public ScrollViewDelegate {
 public:
  static constexpr double kControlsHideSeconds = 5;
  static constexpr double kToolbarHeight = 44;
  static constexpr const char* kSaveTitle = "保存图片";

  static std::shared_ptr<PhotoBrowser> create(std::weak_ptr<PhotoBrowserDataSource> dataSource);

  static constexpr base::ClassInfo kClass{"PhotoBrowser", &ViewController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  std::shared_ptr<PhotoBrowserDataSource> dataSource() const { return dataSource_.lock(); }

  // ---- options, set before the browser is shown
  bool displayActionButton() const { return displayActionButton_; }
  void setDisplayActionButton(bool display) { displayActionButton_ = display; }
  bool displayNavArrows() const { return displayNavArrows_; }
  void setDisplayNavArrows(bool display) { displayNavArrows_ = display; }
  bool displaySelectionButtons() const { return displaySelectionButtons_; }
  void setDisplaySelectionButtons(bool display) { displaySelectionButtons_ = display; }
  bool alwaysShowControls() const { return alwaysShowControls_; }
  void setAlwaysShowControls(bool always) { alwaysShowControls_ = always; }
  bool wantsFullScreenLayout() const { return wantsFullScreenLayout_; }
  void setWantsFullScreenLayout(bool wants) { wantsFullScreenLayout_ = wants; }
  // Pictures shaped nearly like the screen open filling it (see ZoomingPhotoPage).
  bool zoomPhotosToFill() const { return zoomPhotosToFill_; }
  void setZoomPhotosToFill(bool fill) { zoomPhotosToFill_ = fill; }
  bool enableGrid() const { return enableGrid_; }
  void setEnableGrid(bool enable) { enableGrid_ = enable; }
  bool startOnGrid() const { return startOnGrid_; }
  void setStartOnGrid(bool start) { startOnGrid_ = start; }

  // Pulled into range on the next reload or layout.
  long currentIndex() const { return current_; }
  void setCurrentPhotoIndex(long index);
  // Asks the data source again and rebuilds the pages (once the view is loaded).
  void reloadData();
  long numberOfPhotos() const { return static_cast<long>(photos_.size()); }
  const std::vector<BrowserPhoto>& photos() const { return photos_; }
  void showNextPhotoAnimated(bool animated);
  void showPreviousPhotoAnimated(bool animated);
  // The arrows.
  void showNextPhoto();
  void showPreviousPhoto();

  bool areControlsHidden() const { return controlsHidden_; }
  void setControlsHidden(bool hidden);
  void toggleControls();
  // The action button: a sheet offering to save the shown photo.
  void actionButtonPressed();
  // The save choice: the shown photo's picture into the album.
  void saveCurrentPhoto();
  // "完成": dismisses the presented browser.
  void done();

  const std::vector<std::shared_ptr<ZoomingPhotoPage>>& pages() const { return pages_; }
  const std::shared_ptr<View>& toolbar() const { return toolbar_; }
  const std::shared_ptr<Button>& previousButton() const { return previous_; }
  const std::shared_ptr<Button>& nextButton() const { return next_; }
  const std::shared_ptr<Button>& actionButton() const { return action_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void scrollViewDidScroll(ScrollView& scrollView) override;

 protected:
  explicit PhotoBrowser(std::weak_ptr<PhotoBrowserDataSource> dataSource);

 private:
  class ActionSheetDelegate;
  void layoutPages();
  void updateControls();
  void scheduleHide();
  void showPhotoAtIndex(long index, bool animated);

  std::weak_ptr<PhotoBrowserDataSource> dataSource_;
  std::vector<BrowserPhoto> photos_;
  long current_ = 0;
  bool displayActionButton_ = true;
  bool displayNavArrows_ = false;
  bool displaySelectionButtons_ = false;
  bool alwaysShowControls_ = false;
  bool wantsFullScreenLayout_ = true;
  bool zoomPhotosToFill_ = false;
  bool enableGrid_ = true;
  bool startOnGrid_ = false;
  bool controlsHidden_ = false;
  base::CancelHandle hideControls_;
  std::shared_ptr<ScrollView> paging_;
  std::vector<std::shared_ptr<ZoomingPhotoPage>> pages_;
  std::shared_ptr<View> toolbar_;
  std::shared_ptr<Button> previous_;
  std::shared_ptr<Button> next_;
  std::shared_ptr<Button> action_;
  std::shared_ptr<ActionSheetDelegate> sheetDelegate_;
};

}  // namespace ui
