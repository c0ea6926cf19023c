/*
 * Keeps one process-wide factory slot, empty at first, that setFactory fills and create reads
 * afresh on each call.
 */
#include "AppCore/CityPicker.hpp"

#include "Platform/base/ResetRegistry.hpp"
#include "Platform/ui/ViewController.hpp"

#include <utility>

namespace city_picker {

namespace {

Factory& cityPickerFactory() {
  static Factory* factory = new Factory();  // never destroyed: no exit-time order
  return *factory;
}

}  // namespace

void setFactory(Factory factory) {
  base::registerResetForTesting("city_picker", [] { cityPickerFactory() = nullptr; });
  cityPickerFactory() = std::move(factory);
}

std::shared_ptr<ui::ViewController> create(const base::Value& cityName, PickedBlock picked) {
  const Factory& factory = cityPickerFactory();
  // Calling an empty std::function throws, so this test turns an unregistered or reset factory
  // into a null result.
  return factory ? factory(cityName, std::move(picked)) : nullptr;
}

}  // namespace city_picker
