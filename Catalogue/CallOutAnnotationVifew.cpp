/*
 * Builds and draws the bubble shown over a selected pin. create() constructs the view and then
 * runs build(), which fixes its size, offset and shadow and adds the transparent contentView.
 * renderContent() fills the white shape behind that content; both keep the lowest kPointerHeight
 * points for the pointer.
 */
#include "Catalogue/CallOutAnnotationVifew.hpp"

#include "Platform/ui/Color.hpp"
#include "Platform/ui/ImageContext.hpp"

#include <numbers>

namespace {

constexpr double kCalloutCornerRadius = 6;

}  // namespace

std::shared_ptr<CallOutAnnotationVifew> CallOutAnnotationVifew::create(geo::AnnotationPtr annotation,
                                                                       std::string reuseIdentifier) {
  auto view = std::shared_ptr<CallOutAnnotationVifew>(
      new CallOutAnnotationVifew(std::move(annotation), std::move(reuseIdentifier)));
  view->build();
  return view;
}

CallOutAnnotationVifew::CallOutAnnotationVifew(geo::AnnotationPtr annotation, std::string reuseIdentifier)
    : geo::AnnotationView(std::move(annotation), std::move(reuseIdentifier)) {}

void CallOutAnnotationVifew::build() {
  setBackgroundColor(ui::Color::clear());
  setCanShowCallout(false);
  setFrame(ui::Rect(0, 0, 280, 100));
  // Puts the view's centre 68 points above the coordinate; with half the height of 100 below the
  // centre, the bottom edge ends 68 - 50 = 18 points above it.
  setCenterOffset({0, -68});
  layer().setShadowColor(ui::Color::black());
  layer().setShadowOpacity(1.0);
  layer().setShadowOffset({0, 0});
  contentView_ = ui::View::create(ui::Rect(0, 0, bounds().width(), bounds().height() - kPointerHeight));
  contentView_->setBackgroundColor(ui::Color::clear());
  addSubview(contentView_);
}

void CallOutAnnotationVifew::renderContent(ui::ImageContext& context) const {
  const ui::Rect box = bounds();
  const double bottom = box.maxY() - kPointerHeight;
  const double midX = box.midX();
  const double r = kCalloutCornerRadius;
  const double pi = std::numbers::pi;
  context.saveState();
  context.setLineWidth(2);
  context.setFillColor(ui::Color::white());
  context.beginPath();
  // The pointer, then the rounded rectangle above it, clockwise on screen from its bottom left.
  context.moveTo({midX + kPointerHeight, bottom});
  context.addLineTo({midX, bottom + kPointerHeight});
  context.addLineTo({midX - kPointerHeight, bottom});
  context.addLineTo({box.minX() + r, bottom});
  // With y growing downwards, pi / 2 points down and pi points left, so this corner goes from (6,
  // 85) to (0, 79). Each later arc starts where the line before it ends.
  context.addArc({box.minX() + r, bottom - r}, r, pi / 2, pi, true);
  context.addLineTo({box.minX(), box.minY() + r});
  context.addArc({box.minX() + r, box.minY() + r}, r, pi, 1.5 * pi, true);
  context.addLineTo({box.maxX() - r, box.minY()});
  context.addArc({box.maxX() - r, box.minY() + r}, r, 1.5 * pi, 2 * pi, true);
  context.addLineTo({box.maxX(), bottom - r});
  context.addArc({box.maxX() - r, bottom - r}, r, 0, pi / 2, true);
  context.closePath();
  context.fillPath();
  context.restoreState();
}
