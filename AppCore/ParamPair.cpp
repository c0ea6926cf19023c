#include "AppCore/ParamPair.hpp"

namespace ParamPair {

std::string text(const base::Value& value) {
  return value.isNil() ? std::string() : value.description();
}

std::string nameAndValue(const base::Value& pair) {
  return text(pair[kName]) + ":" + text(pair[kValue]);
}

}  // namespace ParamPair
