/*
 * Runs the image picker inside a real window, from presentation through a tap or a direct call to
 * the delegate's answer and the dismissal. The fixture presents a picker over a root controller,
 * and a small screen class records what it is given. The delegate's answer is there as soon as the
 * tap or call returns, while presenting and dismissing need the clock moved forward. Saving to the
 * album finishes later, once the task environment has run its pending work. Source settings and
 * the sample movie are static on the picker and not tied to one instance.
 */
#include "Platform/ui/ImagePicker.hpp"

#include "Platform/base/Files.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Platform/ui/Window.hpp"
#include "tests/Platform/base/TempHome.hpp"
#include "tests/support/AppDriver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace ui {
namespace {

// Falls back to the test framework's temporary folder when the variable is not set, so the tests
// run without any setup.
std::filesystem::path screenshotPath(const std::string& name) {
  const char* dir = std::getenv("VRQ_SCREENSHOT_DIR");
  return std::filesystem::path(dir ? dir : testing::TempDir()) / name;
}

// A screen that picks a photo as the profile screen does: it dismisses the picker
// itself and keeps what it got.
class ProfileScreen : public ImagePickerDelegate {
 public:
  explicit ProfileScreen(std::shared_ptr<ViewController> controller) : controller(std::move(controller)) {}
  void didFinishPickingMediaWithInfo(ImagePicker& picker, const ImagePickerMedia& media) override {
    // Keeps a copy, because the test looks at the result after the picker has been dismissed.
    picked = media;
    picker.dismissViewControllerAnimated(true);
  }
  void imagePickerControllerDidCancel(ImagePicker& picker) override {
    ++cancels;
    picker.dismissViewControllerAnimated(true);
  }

  std::shared_ptr<ViewController> controller;
  std::optional<ImagePickerMedia> picked;
  int cancels = 0;
};

// Leaves both calls to the platform's defaults.
class PassiveDelegate : public ImagePickerDelegate {};

// The task environment and the temporary home are declared first, so they exist before the
// constructor body creates a window and are destroyed after the window, controller and screen.
class ImagePickerTest : public testing::Test {
 protected:
  ImagePickerTest() {
    window_ = Window::create();
    root_ = ViewController::create();
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
    driver_ = std::make_unique<test::AppDriver>(window_);
    screen_ = std::make_shared<ProfileScreen>(root_);
  }

  // Everything is set before the picker is presented. The second on the clock then lets the
  // animated presentation finish, so that taps and screenshots meet a settled screen.
  std::shared_ptr<ImagePicker> present(ImagePickerSourceType source, bool allowsEditing = true) {
    auto picker = ImagePicker::create();
    picker->setSourceType(source);
    picker->setMediaTypes({std::string(ImagePicker::kMediaTypeImage)});
    picker->setAllowsEditing(allowsEditing);
    picker->setDelegate(screen_);
    root_->presentViewController(picker, /*animated=*/true);
    env_.fastForwardBy(1);
    return picker;
  }

  base::test::TaskEnvironment env_;
  base::test::TempHome home_;
  std::shared_ptr<Window> window_;
  std::shared_ptr<ViewController> root_;
  std::unique_ptr<test::AppDriver> driver_;
  std::shared_ptr<ProfileScreen> screen_;
};

TEST_F(ImagePickerTest, SourcesAndTheirMediaTypesAreSettingsOfTheProcess) {
  for (auto source :
       {ImagePickerSourceType::photoLibrary, ImagePickerSourceType::camera, ImagePickerSourceType::savedPhotosAlbum}) {
    EXPECT_TRUE(ImagePicker::isSourceTypeAvailable(source));
    EXPECT_EQ(ImagePicker::availableMediaTypesForSourceType(source), std::vector<std::string>{"public.image"});
  }
  ImagePicker::setSourceTypeAvailable(ImagePickerSourceType::camera, false);
  ImagePicker::setSourceTypeAvailable(ImagePickerSourceType::photoLibrary, true, {"public.image", "public.movie"});
  EXPECT_FALSE(ImagePicker::isSourceTypeAvailable(ImagePickerSourceType::camera));
  // Switching a source off also empties its list of media types, so a caller that checks only the
  // list gets a matching answer.
  EXPECT_TRUE(ImagePicker::availableMediaTypesForSourceType(ImagePickerSourceType::camera).empty());
  EXPECT_EQ(ImagePicker::availableMediaTypesForSourceType(ImagePickerSourceType::photoLibrary).size(), 2u);
}

TEST_F(ImagePickerTest, TappingTheSamplePhotoGivesTheOriginalAndItsMiddleSquare) {
  auto picker = present(ImagePickerSourceType::photoLibrary);
  EXPECT_EQ(root_->presentedViewController(), picker);
  EXPECT_TRUE(root_->lastPresentationAnimated());
  // The tap below needs a first photo, so the test stops here if the library has none.
  ASSERT_FALSE(ImagePicker::libraryPhotos().empty());
  EXPECT_TRUE(driver_->writeScreenshot(screenshotPath("ui-image-picker-library.png")));

  ASSERT_TRUE(driver_->ui().tap(driver_->ui().findByAccessibilityId("ImagePicker.photo.0")));
  // Checked before the clock moves: the delegate is called during the tap, and only the dismissal
  // takes time.
  ASSERT_TRUE(screen_->picked.has_value());
  const auto& media = *screen_->picked;
  EXPECT_EQ(media.mediaType, "public.image");
  ASSERT_TRUE(media.originalImage);
  ASSERT_TRUE(media.editedImage);
  // The edited picture is a square as wide as the shorter side, in pixels. An original of 30 by 20
  // would give 20 by 20.
  int side = std::min(media.originalImage->pixelWidth(), media.originalImage->pixelHeight());
  EXPECT_EQ(media.editedImage->pixelWidth(), side);
  EXPECT_EQ(media.editedImage->pixelHeight(), side);
  EXPECT_EQ(media.cropRect.width(), side);
  // A picked photo travels as image objects, so there is no file address; the movie test covers
  // the other case.
  EXPECT_TRUE(media.mediaUrl.empty());
  env_.fastForwardBy(1);
  EXPECT_EQ(root_->presentedViewController(), nullptr);
}

TEST_F(ImagePickerTest, WithoutEditingThereIsNoEditedPicture) {
  auto picker = present(ImagePickerSourceType::savedPhotosAlbum, /*allowsEditing=*/false);
  // At scale 1 the 30 points are also 30 pixels, which lets the check below compare the width
  // directly.
  ImageContext context({30, 20}, true, 1);
  context.fillRect(Rect(0, 0, 30, 20), Color::fromRGB(10, 200, 10));
  picker->pickImageForTesting(context.image());
  ASSERT_TRUE(screen_->picked.has_value());
  EXPECT_EQ(screen_->picked->originalImage->pixelWidth(), 30);
  EXPECT_EQ(screen_->picked->editedImage, nullptr);
  // With editing off the crop rectangle is left empty as well, so it cannot be mistaken for a crop
  // of the whole picture.
  EXPECT_TRUE(screen_->picked->cropRect.isEmpty());
}

TEST_F(ImagePickerTest, CancelTellsTheDelegateAndADefaultDelegateLetsThePickerDismissItself) {
  present(ImagePickerSourceType::photoLibrary);
  // The button is found by its title, so this step depends on the picker's wording.
  ASSERT_TRUE(driver_->tapBarButton("取消"));
  EXPECT_EQ(screen_->cancels, 1);
  EXPECT_FALSE(screen_->picked.has_value());
  env_.fastForwardBy(1);
  EXPECT_EQ(root_->presentedViewController(), nullptr);

  auto passive = std::make_shared<PassiveDelegate>();
  auto picker = present(ImagePickerSourceType::photoLibrary);
  // Replaces the recording screen with a delegate that overrides nothing. The dismissal checked
  // below can then only come from the default behaviour.
  picker->setDelegate(passive);
  ASSERT_TRUE(picker->pickLibraryPhoto(0));
  env_.fastForwardBy(1);
  EXPECT_EQ(root_->presentedViewController(), nullptr);
  // An index beyond the library is refused with false, even on a picker that has already been
  // dismissed.
  EXPECT_FALSE(picker->pickLibraryPhoto(999));
}

TEST_F(ImagePickerTest, TheCameraShutterTakesWhatTheCameraSees) {
  auto picker = present(ImagePickerSourceType::camera);
  EXPECT_TRUE(picker->isNavigationBarHidden());
  EXPECT_TRUE(driver_->writeScreenshot(screenshotPath("ui-image-picker-camera.png")));
  ASSERT_TRUE(driver_->ui().tap(driver_->ui().findByAccessibilityId("ImagePicker.shutter")));
  ASSERT_TRUE(screen_->picked.has_value());
  EXPECT_EQ(screen_->picked->mediaType, "public.image");
  // Asking for video while in photo mode returns false; the mode has to be switched first, as the
  // next test does.
  EXPECT_FALSE(picker->startVideoCapture());  // photo mode
}

TEST_F(ImagePickerTest, VideoCaptureNeedsASampleMovieAndHandsOverACopy) {
  auto picker = present(ImagePickerSourceType::camera);
  // The order matters here: video mode alone is not enough, because recording also needs a sample
  // movie, which is set further down.
  picker->setCameraCaptureMode(ImagePickerCameraCaptureMode::video);
  EXPECT_FALSE(picker->startVideoCapture());  // nothing to record
  // Stopping without a running recording does nothing, so the delegate hears nothing.
  picker->stopVideoCapture();
  EXPECT_FALSE(screen_->picked.has_value());

  auto movie = home_.dir() / "sample.mov";
  // The content only has to be recognisable bytes, since the test compares the file's text and
  // never plays it.
  ASSERT_TRUE(base::Files::writeAtomically(movie, "moov").ok());
  ImagePicker::setSampleMovie(movie);
  ASSERT_TRUE(picker->startVideoCapture());
  // The second start is refused but leaves the running recording intact, as the stop below still
  // delivers a movie.
  EXPECT_FALSE(picker->startVideoCapture());  // already recording
  picker->stopVideoCapture();
  ASSERT_TRUE(screen_->picked.has_value());
  EXPECT_EQ(screen_->picked->mediaType, "public.movie");
  // Searching backwards from position 0 can match only at the start, so this tests for the prefix.
  // The prefix is 7 characters long, which is why the next line cuts 7 to get the path.
  ASSERT_EQ(screen_->picked->mediaUrl.rfind("file://", 0), 0u);
  std::filesystem::path copy = screen_->picked->mediaUrl.substr(7);
  // The delegate gets a file of its own with the same content, so changing or deleting it leaves
  // the sample movie alone.
  EXPECT_NE(copy, movie);
  EXPECT_EQ(base::Files::readFile(copy).valueOr(""), "moov");
}

TEST_F(ImagePickerTest, SavedPicturesLandInTheAlbumAndShowInTheLibrary) {
  // The library is not empty to begin with, so the saved pictures are counted against this number.
  size_t before = ImagePicker::libraryPhotos().size();
  std::vector<bool> results;
  ImageContext context({40, 40}, true, 1);
  context.fillRect(Rect(0, 0, 40, 40), Color::fromRGB(200, 20, 20));
  // The completions write to a local list by reference, so the pending work has to run before this
  // test returns.
  ImagePicker::saveImageToSavedPhotosAlbum(context.image(), [&](const base::Status& r) { results.push_back(r.ok()); });
  ImagePicker::saveImageToSavedPhotosAlbum(context.image(), [&](const base::Status& r) { results.push_back(r.ok()); });
  // A missing picture is reported as a failed status through the completion, in the same way as
  // other results.
  ImagePicker::saveImageToSavedPhotosAlbum(nullptr, [&](const base::Status& r) { results.push_back(r.ok()); });
  EXPECT_TRUE(results.empty());  // never inside the call
  env_.runUntilIdle();
  // The results arrive in the order of the calls: two saves and then the failure.
  EXPECT_EQ(results, (std::vector<bool>{true, true, false}));
  EXPECT_TRUE(base::Files::exists(ImagePicker::albumFolder() / "IMG_0001.JPG"));
  EXPECT_TRUE(base::Files::exists(ImagePicker::albumFolder() / "IMG_0002.JPG"));
  auto photos = ImagePicker::libraryPhotos();
  ASSERT_EQ(photos.size(), before + 2);
  // New pictures go to the end of the library, and saving the same image twice makes two files.
  EXPECT_EQ(photos.back().filename(), "IMG_0002.JPG");
}

TEST_F(ImagePickerTest, ASaveCompletionIsReleasedOnMain) {
  // What a completion holds (a screen, typically) must never be released on the worker.
  struct Holder {
    explicit Holder(std::optional<bool>* out) : out_(out) {}
    // Runs when the last reference goes, and records which thread that happened on.
    ~Holder() { *out_ = base::isMainThread(); }
    std::optional<bool>* out_;
  };
  // Stays empty until the holder is destroyed, so a completion that is never released is told
  // apart from one released on the wrong thread.
  std::optional<bool> releasedOnMain;
  auto holder = std::make_shared<Holder>(&releasedOnMain);
  int calls = 0;
  ImagePicker::saveImageToSavedPhotosAlbum(nullptr, [holder, &calls](const base::Status&) { ++calls; });
  // Without this the test's own reference would keep the holder alive past the checks, and nothing
  // would have been recorded.
  holder.reset();  // only the completion keeps it now
  env_.runUntilIdle();
  // The null image takes the failure path, and the completion still runs exactly once.
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(releasedOnMain.has_value());
  EXPECT_TRUE(*releasedOnMain);
}

}  // namespace
}  // namespace ui
