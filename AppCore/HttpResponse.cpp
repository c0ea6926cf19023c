/*
 * Makes blank responses: code 0, no object, empty text, both flags false.
 */
#include "AppCore/HttpResponse.hpp"

std::shared_ptr<HttpResponse> HttpResponse::create() {
  return std::shared_ptr<HttpResponse>(new HttpResponse());
}
