#pragma once

#include "Platform/base/Value.hpp"

#include <functional>
#include <memory>

namespace ui {
class ViewController;
}  // namespace ui

/// The city list in its mode that hands the picked city back (the catalogue builds it),
/// for screens of other subsystems: a scene name cannot carry the block, so the assembly
/// registers a factory here. Main thread only.
namespace city_picker {

using PickedBlock = std::function<void(const base::Value& cityName, const base::Value& cityId)>;
using Factory = std::function<std::shared_ptr<ui::ViewController>(const base::Value& cityName, PickedBlock picked)>;

// Registering again replaces the factory.
void setFactory(Factory factory);
// A new city list opened on `cityName` whose pick calls `picked` and pops the list; null
// while no factory is registered.
std::shared_ptr<ui::ViewController> create(const base::Value& cityName, PickedBlock picked);

}  // namespace city_picker
