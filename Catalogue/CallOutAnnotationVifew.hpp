#pragma once

#include "Platform/geo/AnnotationView.hpp"

#include <memory>
#include <string>

/// The call-out of a selected pin: a white rounded bubble of 280 × 85 with a pointer
/// at the bottom centre whose tip stands 18 points above the pin's coordinate; the
/// row's content goes into contentView.
class CallOutAnnotationVifew : public geo::AnnotationView {
 public:
  static constexpr double kPointerHeight = 15;

  // initWithAnnotation:reuseIdentifier:
  static std::shared_ptr<CallOutAnnotationVifew> create(geo::AnnotationPtr annotation, std::string reuseIdentifier);

  static constexpr base::ClassInfo kClass{"CallOutAnnotationVifew", &geo::AnnotationView::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::shared_ptr<ui::View>& contentView() const { return contentView_; }

  void renderContent(ui::ImageContext& context) const override;

 private:
  CallOutAnnotationVifew(geo::AnnotationPtr annotation, std::string reuseIdentifier);
  void build();

  std::shared_ptr<ui::View> contentView_;
};
