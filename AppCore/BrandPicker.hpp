#pragma once

#include "Platform/base/Value.hpp"

#include <functional>
#include <memory>

namespace ui {
class ViewController;
}  // namespace ui

/// The brand and need chooser (the catalogue builds it) for screens of other
/// subsystems: a scene name cannot carry the block, so the assembly registers a factory
/// here, as for the city list. Main thread only.
namespace brand_picker {

// The need chosen on the chooser and the tapped brand's record (its "brandid").
using PickedBlock = std::function<void(unsigned long need, const base::Value& brand)>;
using Factory = std::function<std::shared_ptr<ui::ViewController>(unsigned long need, const base::Value& brandId,
                                                                  PickedBlock picked)>;

// Registering again replaces the factory.
void setFactory(Factory factory);
// A new chooser opened on the need and brand, offering the any-brand row, whose pick
// calls `picked` and pops the chooser; null while no factory is registered.
std::shared_ptr<ui::ViewController> create(unsigned long need, const base::Value& brandId, PickedBlock picked);

}  // namespace brand_picker
