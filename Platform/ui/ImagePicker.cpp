/*
 * Plays the system's photo picker and camera from files on disk: pictures in a resource folder and
 * in the album folder, and one sample movie. rebuild() installs a fresh screen whenever the
 * source, or the capture mode of a camera, is set. The screen's buttons call the picker's public
 * methods, so taps and calls from code take the same path. A successful pick or recording ends in
 * deliver(), which hands the media to the delegate or, without one, dismisses the picker. Source
 * settings and the sample movie are shared by the whole process, and pictures saved to the album
 * show up in later photo lists.
 */
#include "Platform/ui/ImagePicker.hpp"

#include "Platform/base/Bundle.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/Queues.hpp"
#include "Platform/base/ResetRegistry.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/TaskAndReply.hpp"
#include "Platform/ui/Action.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/View.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <system_error>

namespace ui {

namespace {

constexpr int kGridColumns = 4;
constexpr double kGridGap = 4;
constexpr double kCameraBarHeight = 96;
constexpr double kShutterSide = 66;

struct SourceSetting {
  bool available = true;
  std::vector<std::string> mediaTypes{std::string(ImagePicker::kMediaTypeImage)};
};

// The array is indexed by the numeric value of ImagePickerSourceType, so its length and the
// enumerators' numbers must change together.
struct Settings {
  std::array<SourceSetting, 3> sources;
  std::filesystem::path sampleMovie;
};

// Lives on the heap for good, so code that runs during static destruction can still read it.
Settings& settings() {
  static auto* s = new Settings();  // never destroyed
  base::registerResetForTesting("ui::ImagePicker", &ImagePicker::resetForTesting);
  return *s;
}

// The clamp keeps a value outside the enum from indexing past the array: 7 lands on 2, and so does
// -1, which turns into a huge size_t first.
SourceSetting& sourceSetting(ImagePickerSourceType type) {
  return settings().sources[std::clamp(static_cast<size_t>(type), size_t{0}, size_t{2})];
}

// Goes by the extension alone, in any letter case, so a match may still fail to decode and callers
// check for that.
bool isPicture(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF, which a plain char can hold for non-ASCII bytes.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".jpg" || ext == ".jpeg" || ext == ".png";
}

// Takes the folder's direct children only: "a.jpg" has an empty parent path and is kept,
// "sub/a.jpg" is skipped. The order is significant, because photos are later picked by their
// position.
std::vector<std::filesystem::path> picturesIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> found;
  for (auto& entry : base::Files::enumerate(dir)) {
    if (!entry.isDirectory && entry.relativePath.parent_path().empty() && isPicture(entry.relativePath)) {
      found.push_back(dir / entry.relativePath);
    }
  }
  return found;  // enumerate sorts by path
}

// The next free "IMG_0001.JPG" style name in the album.
std::filesystem::path nextAlbumFile(const std::filesystem::path& album) {
  // Counts on from the highest number rather than filling gaps: with IMG_0001.JPG and IMG_0005.JPG
  // present the next is IMG_0006.JPG, and an empty album starts at IMG_0001.JPG.
  int highest = 0;
  for (auto& entry : base::Files::enumerate(album)) {
    std::string name = entry.relativePath.filename().string();
    int number = 0;
    // Twelve characters are "IMG_", four digits and a four-character extension. The pointer test
    // requires the number to fill all four places, so "IMG_12ab.JPG" is ignored. The extension is
    // not compared, so IMG_0007.PNG takes up number 7 too.
    if (name.size() == 12 && name.rfind("IMG_", 0) == 0 &&
        std::from_chars(name.data() + 4, name.data() + 8, number).ptr == name.data() + 8) {
      highest = std::max(highest, number);
    }
  }
  return album / fmt::format("IMG_{:04d}.JPG", highest + 1);
}

/// The one screen inside the picker: the photo grid or the viewfinder.
class PickerScreen : public ViewController {
 public:
  // The picker holds this screen on its navigation stack, so the link back is weak; a strong one
  // would form a cycle and neither would be freed.
  static std::shared_ptr<PickerScreen> create(std::weak_ptr<ImagePicker> picker) {
    auto screen = std::shared_ptr<PickerScreen>(new PickerScreen);
    screen->picker_ = std::move(picker);
    return screen;
  }

  static constexpr base::ClassInfo kClass{"ImagePickerScreen", &ViewController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Source and mode are read here, once, when the view loads. Later changes show only because the
  // picker's setters replace the whole screen.
  void viewDidLoad() override {
    auto picker = picker_.lock();
    if (!picker) { return; }
    if (picker->sourceType() == ImagePickerSourceType::camera) {
      buildCamera(*picker);
    } else {
      buildGrid(*picker);
    }
  }

 private:
  PickerScreen() = default;

  // Wraps a call on the picker as a button action. The closure keeps a weak reference, so an
  // action that fires after the picker is gone does nothing.
  TargetAction action(std::string name, std::function<void(ImagePicker&)> run) {
    std::weak_ptr<ImagePicker> weak = picker_;
    return makeTargetAction(std::static_pointer_cast<const void>(shared_from_this()), std::move(name),
                            [weak, run = std::move(run)](const std::shared_ptr<base::Object>&) {
                              if (auto picker = weak.lock()) { run(*picker); }
                            });
  }

  void buildGrid(ImagePicker& picker) {
    setTitle(picker.sourceType() == ImagePickerSourceType::savedPhotosAlbum ? "相机胶卷" : "照片");
    auto cancel = action("cancel", [](ImagePicker& p) { p.cancel(); });
    navigationItem()->setRightBarButtonItem(BarButtonItem::create("取消", BarButtonItemStyle::plain, cancel));
    auto root = view();
    root->setBackgroundColor(Color::white());
    double width = root->bounds().width();
    // Four columns have five gaps, counting both edges: a width of 320 gives (320 - 20) / 4 = 75
    // points a side. Rounding down keeps the squares on whole points and the row within the width.
    double side = std::floor((width - kGridGap * (kGridColumns + 1)) / kGridColumns);
    double top = Screen::kStatusBarHeight + 44 + kGridGap;
    auto photos = ImagePicker::libraryPhotos();
    for (size_t i = 0; i < photos.size(); ++i) {
      // Column is i % 4 and row is i / 4: with 75-point squares photo 5 sits in column 1, row 1,
      // at x = 4 + 79 = 83 and y = top + 79.
      auto thumb = Button::create(Rect(kGridGap + static_cast<double>(i % kGridColumns) * (side + kGridGap),
                                       top + static_cast<double>(i / kGridColumns) * (side + kGridGap), side, side));
      // The photo fills the square, cropped rather than squeezed.
      auto picture = ImageView::create(thumb->bounds());
      picture->setContentMode(ContentMode::scaleAspectFill);
      picture->setClipsToBounds(true);
      auto image = Image::fromFile(photos[i]);
      // A file that does not decode leaves an empty square instead of being skipped, so the
      // squares stay in step with the indices.
      if (image.ok()) { picture->setImage(image.value()); }
      // ImageView turns its own user interaction off, so touches on the picture go to the button.
      thumb->addSubview(picture);
      thumb->setAccessibilityIdentifier(fmt::format("ImagePicker.photo.{}", i));
      // Only the index travels with the tap. pickLibraryPhoto lists the files again, so both sides
      // depend on libraryPhotos giving the same order.
      thumb->addTarget(action(fmt::format("pick{}", i), [i](ImagePicker& p) { p.pickLibraryPhoto(i); }),
                       ControlEvent::kTouchUpInside);
      root->addSubview(thumb);
    }
    if (photos.empty()) {
      auto empty = Label::create(Rect(0, top + 40, width, 20));
      empty->setText("没有照片");
      empty->setTextAlignment(TextAlignment::center);
      empty->setTextColor(Color::systemGray());
      root->addSubview(empty);
    }
  }

  void buildCamera(ImagePicker& picker) {
    picker.setNavigationBarHidden(true);
    auto root = view();
    root->setBackgroundColor(Color::black());
    Rect b = root->bounds();
    auto finder = ImageView::create(Rect(0, 0, b.width(), b.height() - kCameraBarHeight));
    finder->setContentMode(ContentMode::scaleAspectFill);
    finder->setClipsToBounds(true);
    // Shows the first library photo, the same one takePicture delivers, so viewfinder and result
    // agree. Without a readable photo the finder stays empty.
    auto samples = ImagePicker::libraryPhotos();
    if (!samples.empty()) {
      auto image = Image::fromFile(samples.front());
      if (image.ok()) { finder->setImage(image.value()); }
    }
    root->addSubview(finder);
    auto bar = View::create(Rect(0, b.height() - kCameraBarHeight, b.width(), kCameraBarHeight));
    bar->setBackgroundColor(Color::fromWhite(0.08));
    root->addSubview(bar);
    auto cancel = Button::create(Rect(10, (kCameraBarHeight - 44) / 2, 60, 44));
    cancel->setTitle("取消");
    cancel->setTitleColor(Color::white());
    cancel->addTarget(action("cancel", [](ImagePicker& p) { p.cancel(); }), ControlEvent::kTouchUpInside);
    bar->addSubview(cancel);
    // Decides only how the shutter looks; its action asks the picker for the mode again when
    // tapped.
    bool video = picker.cameraCaptureMode() == ImagePickerCameraCaptureMode::video;
    auto shutter = Button::create(
        Rect((b.width() - kShutterSide) / 2, (kCameraBarHeight - kShutterSide) / 2, kShutterSide, kShutterSide));
    shutter->setBackgroundColor(video ? Color::fromRGB(230, 60, 50) : Color::white());
    // Half the side as radius makes the square button a circle: 33 for 66 points.
    shutter->layer().setCornerRadius(kShutterSide / 2);
    shutter->layer().setBorderWidth(4);
    shutter->layer().setBorderColor(Color::fromWhite(0.6));
    shutter->setAccessibilityIdentifier("ImagePicker.shutter");
    shutter->setAccessibilityLabel(video ? "录像" : "拍照");
    shutter->addTarget(action("shutter",
                              [](ImagePicker& p) {
                                // In video mode the one button alternates: the first tap starts
                                // recording, the next one ends it and delivers the movie.
                                if (p.cameraCaptureMode() == ImagePickerCameraCaptureMode::photo) {
                                  p.takePicture();
                                } else if (p.isCapturingVideo()) {
                                  p.stopVideoCapture();
                                } else {
                                  p.startVideoCapture();
                                }
                              }),
                       ControlEvent::kTouchUpInside);
    bar->addSubview(shutter);
  }

  std::weak_ptr<ImagePicker> picker_;
};

}  // namespace

// deliver() does not dismiss the picker when there is a delegate, so an override that drops this
// call has to dismiss the picker itself. The same holds for the cancel callback below.
void ImagePickerDelegate::didFinishPickingMediaWithInfo(ImagePicker& picker, const ImagePickerMedia& media) {
  (void)media;
  picker.dismissViewControllerAnimated(/*animated=*/true);
}

void ImagePickerDelegate::imagePickerControllerDidCancel(ImagePicker& picker) {
  picker.dismissViewControllerAnimated(/*animated=*/true);
}

std::shared_ptr<ImagePicker> ImagePicker::create() {
  auto picker = std::shared_ptr<ImagePicker>(new ImagePicker);
  // Cannot move into the constructor: rebuild() needs a shared pointer to the picker, which exists
  // only once a shared_ptr owns it.
  picker->rebuild();
  return picker;
}

ImagePicker::ImagePicker() = default;

bool ImagePicker::isSourceTypeAvailable(ImagePickerSourceType type) {
  return sourceSetting(type).available;
}

std::vector<std::string> ImagePicker::availableMediaTypesForSourceType(ImagePickerSourceType type) {
  auto& setting = sourceSetting(type);
  return setting.available ? setting.mediaTypes : std::vector<std::string>{};
}

void ImagePicker::setSourceTypeAvailable(ImagePickerSourceType type, bool available,
                                         std::vector<std::string> mediaTypes) {
  auto& setting = sourceSetting(type);
  setting.available = available;
  setting.mediaTypes = std::move(mediaTypes);
}

void ImagePicker::setSampleMovie(std::filesystem::path movie) {
  settings().sampleMovie = std::move(movie);
}

void ImagePicker::resetForTesting() {
  settings() = Settings();
}

// One object fills both roles, so it is stored here with its picker type and passed to the base
// class as the navigation delegate. Both references are weak; an expired delegate clears both.
void ImagePicker::setDelegate(std::weak_ptr<ImagePickerDelegate> delegate) {
  pickerDelegate_ = delegate;
  std::weak_ptr<NavigationControllerDelegate> navigation = delegate.lock();
  NavigationController::setDelegate(std::move(navigation));
}

// Rebuilds even if the type is unchanged, which also drops a recording in progress.
void ImagePicker::setSourceType(ImagePickerSourceType type) {
  sourceType_ = type;
  rebuild();
}

void ImagePicker::setCameraCaptureMode(ImagePickerCameraCaptureMode mode) {
  captureMode_ = mode;
  // For other sources the mode is just stored; it takes effect when setSourceType switches to the
  // camera and rebuilds.
  if (sourceType_ == ImagePickerSourceType::camera) { rebuild(); }
}

// Call after the fields have changed, since the new screen reads them as it loads. A running
// recording is dropped without delivering anything.
void ImagePicker::rebuild() {
  capturing_ = false;
  // Must come before the new screen is installed: buildCamera hides the bar, and showing it
  // afterwards would undo that.
  setNavigationBarHidden(false);
  auto self = std::static_pointer_cast<ImagePicker>(ViewController::self());
  setViewControllers({PickerScreen::create(self)}, /*animated=*/false);
}

std::vector<std::filesystem::path> ImagePicker::libraryPhotos() {
  // Samples go first, so index 0, the camera's picture, is a sample if there is one and otherwise
  // the first saved picture.
  auto photos = picturesIn(base::Bundle::resourcePath() / std::string(kSamplePhotoFolder));
  auto saved = picturesIn(albumFolder());
  photos.insert(photos.end(), saved.begin(), saved.end());
  return photos;
}

// On false nothing is delivered and the picker stays open, so the user can choose another photo.
bool ImagePicker::pickLibraryPhoto(size_t index) {
  auto photos = libraryPhotos();
  if (index >= photos.size()) { return false; }
  auto image = Image::fromFile(photos[index]);
  if (!image.ok()) { return false; }
  deliver(mediaForImage(image.value()));
  return true;
}

void ImagePicker::pickImageForTesting(ImagePtr image) {
  deliver(mediaForImage(std::move(image)));
}

bool ImagePicker::takePicture() {
  if (sourceType_ != ImagePickerSourceType::camera || captureMode_ != ImagePickerCameraCaptureMode::photo) {
    return false;
  }
  return pickLibraryPhoto(0);
}

// Recording is no more than a flag; the movie file is touched when the capture stops. Its
// existence is checked here so that a missing file refuses the start.
bool ImagePicker::startVideoCapture() {
  const auto& movie = settings().sampleMovie;
  if (sourceType_ != ImagePickerSourceType::camera || captureMode_ != ImagePickerCameraCaptureMode::video ||
      capturing_ || movie.empty() || !base::Files::exists(movie)) {
    return false;
  }
  capturing_ = true;
  return true;
}

void ImagePicker::stopVideoCapture() {
  if (!capturing_) { return; }
  // Cleared before delivery, so a delegate that asks during the callback sees the recording as
  // finished.
  capturing_ = false;
  // The app owns what it is handed: give it a copy it may move or delete.
  const auto& movie = settings().sampleMovie;
  auto dir = base::Files::home() / "tmp";
  (void)base::Files::createDirectories(dir);
  std::filesystem::path copy;
  // The empty path forces a first pass, then n rises until a name is free: if capture-1 exists
  // with this extension, capture-2 is used.
  for (int n = 1; copy.empty() || base::Files::exists(copy); ++n) {
    copy = dir / fmt::format("capture-{}{}", n, movie.extension().string());
  }
  std::error_code ec;
  // The error_code overload reports failure without throwing. The recording has ended by then, but
  // the delegate hears nothing and the picker stays open.
  std::filesystem::copy_file(movie, copy, ec);
  if (ec) { return; }  // nothing recorded: no movie to hand over
  ImagePickerMedia media;
  media.mediaType = std::string(kMediaTypeMovie);
  media.mediaUrl = base::Files::fileUrl(copy);
  deliver(std::move(media));
}

void ImagePicker::cancel() {
  // Holds a reference for the length of the call, because the delegate may release the last one
  // from inside its callback.
  auto keep = std::static_pointer_cast<ImagePicker>(ViewController::self());
  capturing_ = false;
  if (auto d = delegate()) {
    d->imagePickerControllerDidCancel(*this);
  } else {
    dismissViewControllerAnimated(/*animated=*/true);
  }
}

ImagePickerMedia ImagePicker::mediaForImage(ImagePtr image) const {
  ImagePickerMedia media;
  media.mediaType = std::string(kMediaTypeImage);
  media.originalImage = image;
  if (allowsEditing_ && image) {
    // The crop is counted in pixels, not points: a 400×300 picture gives side 300 and the rect
    // (50, 0, 300, 300). Without editing, or with a null image, the rect and the edited picture
    // stay empty.
    int side = std::min(image->pixelWidth(), image->pixelHeight());
    media.cropRect = Rect((image->pixelWidth() - side) / 2, (image->pixelHeight() - side) / 2, side, side);
    media.editedImage = image->cropped(media.cropRect);
  }
  return media;
}

void ImagePicker::deliver(ImagePickerMedia media) {
  auto keep = std::static_pointer_cast<ImagePicker>(ViewController::self());  // the delegate may drop us
  if (auto d = delegate()) {
    d->didFinishPickingMediaWithInfo(*this, media);
  } else {
    dismissViewControllerAnimated(/*animated=*/true);
  }
}

std::filesystem::path ImagePicker::albumFolder() {
  return base::Files::home() / "Media" / "DCIM";
}

void ImagePicker::saveImageToSavedPhotosAlbum(ImagePtr image,
                                              std::function<void(const base::Status& result)> completion) {
  base::assertMainThread();
  auto album = albumFolder();
  // Encoding a photo takes a while: off the main thread, on the serial global queue so
  // two saves never pick the same file name.
  base::postTaskAndReply(
      base::globalQueue(),
      [image = std::move(image), album]() -> base::Status {
        // Checked inside the task rather than up front, so this failure also reaches the
        // completion through the reply, like the others.
        if (!image) { return base::Error{1, "no image to save"}; }
        std::string bytes = image->jpegData(0.9);
        if (bytes.empty()) { return base::Error{2, "the image could not be encoded"}; }
        // The name is chosen in the same task that writes the file. Chosen before posting, two
        // waiting saves could both see the same highest number.
        return base::Files::writeAtomically(nextAlbumFile(album), bytes);
      },
      [completion = std::move(completion)](base::Status result) {
        if (completion) { completion(result); }
      });
}

}  // namespace ui
