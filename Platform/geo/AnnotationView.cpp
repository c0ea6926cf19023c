#include "Platform/geo/AnnotationView.hpp"

#include "Platform/ui/ImageContext.hpp"

#include <cairo.h>

#include <cmath>

namespace geo {

std::shared_ptr<AnnotationView> AnnotationView::create(AnnotationPtr annotation, std::string reuseIdentifier) {
  // One allocation for the view and its count: a map may make thousands at once.
  struct Made : AnnotationView {
    Made(AnnotationPtr annotation, std::string reuseIdentifier)
        : AnnotationView(std::move(annotation), std::move(reuseIdentifier)) {}
  };
  return std::make_shared<Made>(std::move(annotation), std::move(reuseIdentifier));
}

AnnotationView::AnnotationView(AnnotationPtr annotation, std::string reuseIdentifier)
    : ui::View(ui::Rect()), annotation_(std::move(annotation)), reuseIdentifier_(std::move(reuseIdentifier)) {
  setOpaque(false);
}

std::shared_ptr<AnnotationView> AnnotationView::createDefault(AnnotationPtr annotation, bool userLocation) {
  auto view = create(std::move(annotation), {});
  view->look_ = userLocation ? Look::UserDot : Look::Pin;
  if (userLocation) {
    view->setBounds(ui::Rect(0, 0, 16, 16));
  } else {
    view->setBounds(ui::Rect(0, 0, 16, 26));
    view->setCenterOffset({0, -13});  // the pin's tip on the point
  }
  return view;
}

void AnnotationView::setImage(ui::ImagePtr image) {
  image_ = std::move(image);
  if (image_) {
    auto size = image_->size();
    setBounds(ui::Rect(0, 0, size.width, size.height));
  }
  setNeedsDisplay();
}

void AnnotationView::setCenterOffset(ui::Point offset) {
  centerOffset_ = offset;
  if (auto map = superview()) { map->setNeedsLayout(); }
}

const ui::Image* AnnotationView::pixelAlignedPicture() const {
  return selected_ ? nullptr : image_.get();
}

void AnnotationView::renderContent(ui::ImageContext& context) const {
  ui::Rect box = bounds();
  if (image_) {
    // Placed on whole device pixels the picture is copied as it is; a map full of pins at
    // fractional points sent every one through the resampling path, many times slower.
    cairo_t* cr = context.cairo();
    double x = box.minX(), y = box.minY();
    cairo_user_to_device(cr, &x, &y);
    x = std::round(x);
    y = std::round(y);
    cairo_device_to_user(cr, &x, &y);
    context.drawImage(image_, ui::Rect(x, y, box.width(), box.height()));
    return;
  }
  switch (look_) {
    case Look::Own:
      return;  // a subclass draws itself
    case Look::UserDot:
      context.setFillColor(ui::Color::white());
      context.beginPath();
      context.addEllipseInRect(box);
      context.fillPath();
      context.setFillColor(ui::Color::fromRGB(0, 122, 255));
      context.beginPath();
      context.addEllipseInRect(box.insetBy(3, 3));
      context.fillPath();
      return;
    case Look::Pin: {
      double w = box.width();
      context.setFillColor(ui::Color::fromRGB(220, 40, 40));
      context.beginPath();
      context.addEllipseInRect(ui::Rect(0, 0, w, w));
      context.fillPath();
      context.beginPath();
      context.moveTo({w * 0.2, w * 0.75});
      context.addLineTo({w / 2, box.height()});
      context.addLineTo({w * 0.8, w * 0.75});
      context.closePath();
      context.fillPath();
      return;
    }
  }
}

}  // namespace geo
