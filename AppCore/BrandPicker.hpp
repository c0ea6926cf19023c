#pragma once

#include "Platform/base/Value.hpp"

#include <functional>
#include <memory>

namespace ui {
class ViewController;
}  // namespace ui

/// The brand and need chooser (the catalogue builds it), for screens of other
/// subsystems: a scene name cannot carry the result block, so the assembly registers a
/// factory here, as for the city picker. Main thread only.
namespace brand_picker {

// need: the NeedType chosen on the chooser; brand: the tapped BrandRecord.
using PickedBlock = std::function<void(unsigned long need, const base::Value& brand)>;
using Factory = std::function<std::shared_ptr<ui::ViewController>(unsigned long need, const base::Value& brandId,
                                                                  bool notAllBrand, PickedBlock picked)>;

// Registering again replaces the factory.
void setFactory(Factory factory);
// A new chooser opened on `need` and `brandId`, without the any-brand entry when
// `notAllBrand`, whose brand tap calls `picked` once and pops the chooser; null while no
// factory is registered.
std::shared_ptr<ui::ViewController> create(unsigned long need, const base::Value& brandId, bool notAllBrand,
                                           PickedBlock picked);

}  // namespace brand_picker
