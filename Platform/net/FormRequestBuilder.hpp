#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/net/FormEncoding.hpp"
#include "Platform/net/MultipartBody.hpp"
#include "Platform/net/UrlRequest.hpp"

#include <functional>
#include <string>

namespace net {

/// Builds the POST requests the product server takes: a form-encoded body, or a
/// multipart body whose form fields come first and then what the body block appends.
/// Both start with the 10-second time-out.
class FormRequestBuilder {
 public:
  using BodyBlock = std::function<void(MultipartBody& body)>;

  // Content type "application/x-www-form-urlencoded; charset=utf-8".
  static UrlRequest formRequest(std::string url, const FormFields& fields);
  // An empty body block leaves the form fields alone in the body.
  static UrlRequest multipartRequest(std::string url, const FormFields& fields, const BodyBlock& bodyBlock);

  // A dictionary of parameters as form fields, in key order, each value as its "%@"
  // text: numbers in decimal, texts as they are, collections as JSON. A non-dictionary
  // gives no fields.
  static FormFields fieldsFromDictionary(const base::Value& params);
};

}  // namespace net
