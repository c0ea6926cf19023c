/*
 * Keeps one process-wide factory slot that setFactory fills and create reads afresh on each call,
 * so a replacement affects only choosers made later.
 */
#include "AppCore/BrandPicker.hpp"

#include "Platform/base/ResetRegistry.hpp"
#include "Platform/ui/ViewController.hpp"

#include <utility>

namespace brand_picker {

namespace {

Factory& brandPickerFactory() {
  static Factory* factory = new Factory();  // never destroyed: no exit-time order
  return *factory;
}

}  // namespace

void setFactory(Factory factory) {
  // Assigning nullptr empties the std::function, so after this reset create returns null until
  // setFactory runs again.
  base::registerResetForTesting("brand_picker", [] { brandPickerFactory() = nullptr; });
  brandPickerFactory() = std::move(factory);
}

std::shared_ptr<ui::ViewController> create(unsigned long need, const base::Value& brandId, bool notAllBrand,
                                           PickedBlock picked) {
  const Factory& factory = brandPickerFactory();
  return factory ? factory(need, brandId, notAllBrand, std::move(picked)) : nullptr;
}

}  // namespace brand_picker
