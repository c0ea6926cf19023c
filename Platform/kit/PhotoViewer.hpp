#pragma once

#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/View.hpp"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class Button;
class Label;
class PhotoViewer;
class ZoomingPhotoPage;

/// One photo of a viewer: its address (empty: the source view's own picture) and the
/// image view on the screen it was tapped in, whose picture shows until the address
/// has loaded.
struct PhotoViewerPhoto {
  std::string url;
  std::weak_ptr<ImageView> srcImageView;
};

/// What a photo viewer tells its delegate; optional.
class PhotoViewerDelegate {
 public:
  virtual ~PhotoViewerDelegate() = default;
  // The delete button removed the photo at `index` (counted in the list as it was).
  virtual void photoBrowserDeleteWithIndex(PhotoViewer& viewer, long index) {
    (void)viewer;
    (void)index;
  }
};

/// Zoomable photos over the whole key window, one page each, swiped sideways, with
/// "n / count" at the top. A tap on a photo closes the viewer (it fades out over 0.3 s
/// and leaves the window). With delete enabled a "删除" button at the top right takes
/// the shown photo out of the viewer and tells the delegate its index; the last photo
/// gone closes the viewer. The delegate is held weakly.
class PhotoViewer : public View, public ScrollViewDelegate {
 public:
  static constexpr double kFadeSeconds = 0.3;

  static std::shared_ptr<PhotoViewer> create();

  static constexpr base::ClassInfo kClass{"PhotoViewer", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::vector<PhotoViewerPhoto>& photos() const { return photos_; }
  void setPhotos(std::vector<PhotoViewerPhoto> photos);
  // Pulled into range when shown (0 without photos).
  long currentPhotoIndex() const { return current_; }
  void setCurrentPhotoIndex(long index);
  bool isDeleteEnabled() const { return deleteEnabled_; }
  void setDeleteEnabled(bool enabled) { deleteEnabled_ = enabled; }
  std::shared_ptr<PhotoViewerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PhotoViewerDelegate> delegate) { delegate_ = std::move(delegate); }

  // Over the application's key window, at the current index; nothing without a window
  // or without photos. A second call while shown does nothing.
  void show();
  bool isShown() const { return superview() != nullptr; }
  // Fades out, then leaves the window.
  void dismiss();
  // What "删除" does.
  void deleteCurrentPhoto();

  // The pages and controls, for tests and the renderer.
  const std::vector<std::shared_ptr<ZoomingPhotoPage>>& pages() const { return pages_; }
  const std::shared_ptr<Label>& indexLabel() const { return indexLabel_; }
  const std::shared_ptr<Button>& deleteButton() const { return deleteButton_; }
  const std::shared_ptr<ScrollView>& pagingView() const { return paging_; }

  void scrollViewDidScroll(ScrollView& scrollView) override;

 protected:
  PhotoViewer();

 private:
  void build();
  void layoutPages();
  // Frames of the pages made, the offset of the current one and the controls.
  void placePages();
  void updateIndexLabel();

  std::vector<PhotoViewerPhoto> photos_;
  long current_ = 0;
  bool deleteEnabled_ = false;
  bool dismissing_ = false;
  std::weak_ptr<PhotoViewerDelegate> delegate_;
  std::shared_ptr<ScrollView> paging_;
  std::vector<std::shared_ptr<ZoomingPhotoPage>> pages_;
  std::shared_ptr<Label> indexLabel_;
  std::shared_ptr<Button> deleteButton_;
};

}  // namespace ui
