#pragma once

#include "Platform/ui/Geometry.hpp"
#include "Platform/ui/TextField.hpp"

#include <memory>
#include <string>

/// The app's search field: the rounded input box with a magnifier in a 25-point box
/// on its left, always shown. The caller sets its delegate and adds it.
namespace SearchField {

std::shared_ptr<ui::TextField> create(const ui::Rect& frame, std::string placeholder, double fontSize);

}  // namespace SearchField
