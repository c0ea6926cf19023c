/*
 * Assembles requests by encoding the fields into a body and setting the content type that matches
 * it. The multipart path collects its parts first and encodes them once.
 */
#include "Platform/net/FormRequestBuilder.hpp"

#include <utility>

namespace net {

UrlRequest FormRequestBuilder::formRequest(std::string url, const FormFields& fields) {
  UrlRequest request;
  request.url = std::move(url);
  request.setHeader("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
  request.body = formEncode(fields);
  return request;
}

UrlRequest FormRequestBuilder::multipartRequest(std::string url, const FormFields& fields, const BodyBlock& bodyBlock) {
  MultipartBody multipart;
  for (const auto& field : fields) { multipart.appendFormField(field.name, field.value); }
  if (bodyBlock) { bodyBlock(multipart); }
  // Encoded only after the block has added its parts. The content type comes from the same result
  // as the body, and the two must stay together because a multipart type names the boundary used
  // in the body.
  auto encoded = multipart.encode();
  UrlRequest request;
  request.url = std::move(url);
  request.setHeader("Content-Type", std::move(encoded.contentType));
  request.body = std::move(encoded.body);
  return request;
}

FormFields FormRequestBuilder::fieldsFromDictionary(const base::Value& params) {
  FormFields fields;
  for (const auto& [key, value] : params.entries()) { fields.push_back({key, value.description()}); }
  return fields;
}

}  // namespace net
