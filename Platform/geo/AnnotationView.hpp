#pragma once

#include "Platform/geo/Annotation.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/View.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace geo {

class MapView;

/// What a map shows for one annotation: an image (or what a subclass draws) centred on
/// the annotation's point plus the centre offset. The map places it; views with a reuse
/// identifier go back to the map's queue when their annotation leaves.
class AnnotationView : public ui::View {
 public:
  static std::shared_ptr<AnnotationView> create(AnnotationPtr annotation, std::string reuseIdentifier);

  static constexpr base::ClassInfo kClass{"AnnotationView", &ui::View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const AnnotationPtr& annotation() const { return annotation_; }
  void setAnnotation(AnnotationPtr annotation) { annotation_ = std::move(annotation); }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // Setting an image sizes the view to it.
  const ui::ImagePtr& image() const { return image_; }
  void setImage(ui::ImagePtr image);
  // From the annotation's point to the view's centre, in points (negative y: above).
  ui::Point centerOffset() const { return centerOffset_; }
  void setCenterOffset(ui::Point offset);
  // Whether the platform's own call-out (title and subtitle) shows on selection.
  bool canShowCallout() const { return canShowCallout_; }
  void setCanShowCallout(bool show) { canShowCallout_ = show; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { selected_ = selected; }
  // Called when the view is taken from the reuse queue, before it is handed out.
  virtual void prepareForReuse() {}

  void renderContent(ui::ImageContext& context) const override;
  // The image, unless the view is selected. A subclass that draws more than the image in
  // renderContent returns null.
  const ui::Image* pixelAlignedPicture() const override;

 protected:
  AnnotationView(AnnotationPtr annotation, std::string reuseIdentifier);

 private:
  friend class MapView;
  enum class Look { Own, Pin, UserDot };  // the last two: the map's default views
  static std::shared_ptr<AnnotationView> createDefault(AnnotationPtr annotation, bool userLocation);

  AnnotationPtr annotation_;
  std::string reuseIdentifier_;
  ui::ImagePtr image_;
  ui::Point centerOffset_;
  bool canShowCallout_ = false;
  bool selected_ = false;
  Look look_ = Look::Own;
};

}  // namespace geo
