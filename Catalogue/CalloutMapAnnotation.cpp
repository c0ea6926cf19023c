/*
 * Creates call-out annotations through new, because std::make_shared cannot reach the private
 * constructor.
 */
#include "Catalogue/CalloutMapAnnotation.hpp"

std::shared_ptr<CalloutMapAnnotation> CalloutMapAnnotation::create(double latitude, double longitude) {
  return std::shared_ptr<CalloutMapAnnotation>(new CalloutMapAnnotation(latitude, longitude));
}
