#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/NavigationController.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class ImagePicker;

// Numbered as the original's.
enum class ImagePickerSourceType { photoLibrary = 0, camera = 1, savedPhotosAlbum = 2 };
enum class ImagePickerCameraCaptureMode { photo = 0, video = 1 };

/// What a pick gives: the media type, the picture as taken, the picture as edited
/// (only with allowsEditing) and, for a movie, the file URL of its copy.
struct ImagePickerMedia {
  std::string mediaType;
  ImagePtr originalImage;
  ImagePtr editedImage;
  Rect cropRect;         // in the original's pixels; empty without editing
  std::string mediaUrl;  // "" for pictures
};

/// What a picker tells its delegate, which also hears the picker's navigation. Without
/// an override of its own a delegate lets the picker dismiss itself (animated), as the
/// platform's picker does.
class ImagePickerDelegate : public NavigationControllerDelegate {
 public:
  virtual void didFinishPickingMediaWithInfo(ImagePicker& picker, const ImagePickerMedia& media);
  virtual void imagePickerControllerDidCancel(ImagePicker& picker);
};

/// The system's picture taker, presented modally: a grid of photos to tap for the
/// library and the saved album, a viewfinder with a shutter for the camera, "取消" on
/// both. Which sources exist and their media types are settings of the process, made
/// by the run mode or the test. The photos offered are the sample photos shipped in the
/// resources (folder "kit") followed by the pictures saved to the album; the camera
/// "sees" the first sample photo. With allowsEditing the edited picture is the middle
/// square of the original. Movies come only from a sample movie set by the run mode or
/// the test (otherwise video capture cannot start).
class ImagePicker : public NavigationController {
 public:
  static constexpr std::string_view kMediaTypeImage = "public.image";
  static constexpr std::string_view kMediaTypeMovie = "public.movie";
  static constexpr std::string_view kSamplePhotoFolder = "kit";

  static std::shared_ptr<ImagePicker> create();

  static constexpr base::ClassInfo kClass{"ImagePicker", &NavigationController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // ---- sources (process settings; by default every source offers pictures)
  static bool isSourceTypeAvailable(ImagePickerSourceType type);
  // Empty for a source that is not available.
  static std::vector<std::string> availableMediaTypesForSourceType(ImagePickerSourceType type);
  static void setSourceTypeAvailable(ImagePickerSourceType type, bool available,
                                     std::vector<std::string> mediaTypes = {std::string(kMediaTypeImage)});
  // The movie the camera records in video mode; an empty path: none.
  static void setSampleMovie(std::filesystem::path movie);
  // Back to the defaults: every source available with pictures, no sample movie.
  static void resetForTesting();

  // ---- what this picker does
  ImagePickerSourceType sourceType() const { return sourceType_; }
  void setSourceType(ImagePickerSourceType type);
  const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
  void setMediaTypes(std::vector<std::string> types) { mediaTypes_ = std::move(types); }
  bool allowsEditing() const { return allowsEditing_; }
  void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
  ImagePickerCameraCaptureMode cameraCaptureMode() const { return captureMode_; }
  void setCameraCaptureMode(ImagePickerCameraCaptureMode mode);
  double videoMaximumDuration() const { return videoMaximumDuration_; }
  void setVideoMaximumDuration(double seconds) { videoMaximumDuration_ = seconds; }
  int videoQuality() const { return videoQuality_; }
  void setVideoQuality(int quality) { videoQuality_ = quality; }
  // Held weakly; it is the navigation delegate too.
  std::shared_ptr<ImagePickerDelegate> delegate() const { return pickerDelegate_.lock(); }
  void setDelegate(std::weak_ptr<ImagePickerDelegate> delegate);

  // ---- the camera, from code (the shutter does the same)
  // Takes the picture the camera sees; false when this is not a camera in photo mode or
  // there is nothing to see.
  bool takePicture();
  // Starts recording; false when this is not a camera in video mode, one is already
  // recording, or there is no sample movie.
  bool startVideoCapture();
  // Ends the recording and delivers the movie; nothing when not recording.
  void stopVideoCapture();
  bool isCapturingVideo() const { return capturing_; }

  // The photos the library and album offer, as files: samples, then saved pictures.
  static std::vector<std::filesystem::path> libraryPhotos();
  // Picks photo `index` of libraryPhotos as a tap on it would; false out of range or
  // when it does not decode.
  bool pickLibraryPhoto(size_t index);
  // Delivers `image` as picked (editing applied), for tests that bring their own.
  void pickImageForTesting(ImagePtr image);
  // What "取消" does.
  void cancel();

  // ---- the album (the platform's save-to-album call)
  // <home>/Media/DCIM
  static std::filesystem::path albumFolder();
  // Writes the picture as a JPEG file into the album; `completion` (may be empty) runs
  // on the main run loop with the outcome. A null image fails.
  static void saveImageToSavedPhotosAlbum(ImagePtr image, std::function<void(const base::Status& result)> completion);

 protected:
  ImagePicker();

 private:
  void rebuild();
  void deliver(ImagePickerMedia media);
  ImagePickerMedia mediaForImage(ImagePtr image) const;

  ImagePickerSourceType sourceType_ = ImagePickerSourceType::photoLibrary;
  std::vector<std::string> mediaTypes_{std::string(kMediaTypeImage)};
  bool allowsEditing_ = false;
  ImagePickerCameraCaptureMode captureMode_ = ImagePickerCameraCaptureMode::photo;
  double videoMaximumDuration_ = 600;
  int videoQuality_ = 1;
  bool capturing_ = false;
  std::weak_ptr<ImagePickerDelegate> pickerDelegate_;
};

}  // namespace ui
