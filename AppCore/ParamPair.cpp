/*
 * Gives a parameter value's label text, with nil as an empty string.
 */
#include "AppCore/ParamPair.hpp"

namespace ParamPair {

std::string text(const base::Value& value) {
  return value.isNil() ? std::string() : value.description();
}

}  // namespace ParamPair
