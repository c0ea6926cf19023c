/*
 * Collects form fields and files in order and writes them out as one multipart/form-data body. The
 * boundary is settled only in encode(), when the parts to check it against are known. The content
 * type and body that encode() returns belong together, since both carry that boundary. Encoding
 * changes neither the parts nor the stored boundary.
 */
#include "Platform/net/MultipartBody.hpp"

#include <fmt/format.h>

#include <random>
#include <string_view>

namespace net {

namespace {

std::string headerParameter(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '"':
        out += "%22";
        break;
      case '\r':
        out += "%0D";
        break;
      case '\n':
        out += "%0A";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

}  // namespace

MultipartBody::MultipartBody() : boundary_(randomBoundary()) {}

MultipartBody::MultipartBody(std::string preferredBoundary) : boundary_(std::move(preferredBoundary)) {
  // An empty boundary would otherwise survive in an encoding without parts, where there is no
  // content to collide with.
  if (boundary_.empty()) { boundary_ = randomBoundary(); }
}

void MultipartBody::appendFormField(std::string name, std::string value) {
  parts_.push_back(Part{std::move(name), "", "", std::move(value)});
}

void MultipartBody::appendFilePart(std::string bytes, std::string name, std::string fileName, std::string contentType) {
  if (contentType.empty()) { contentType = "application/octet-stream"; }
  parts_.push_back(Part{std::move(name), std::move(fileName), std::move(contentType), std::move(bytes)});
}

std::string MultipartBody::randomBoundary() {
  // One engine per thread, seeded on first use, so drawing needs no lock.
  thread_local std::mt19937_64 engine{std::random_device{}()};
  return fmt::format("velotrix-{:016x}{:016x}", engine(), engine());
}

MultipartBody::Encoded MultipartBody::encode() const {
  std::string boundary = boundary_;
  auto occurs = [&](const std::string& b) {
    for (const auto& part : parts_) {
      if (part.bytes.find(b) != std::string::npos || part.name.find(b) != std::string::npos ||
          part.fileName.find(b) != std::string::npos || part.contentType.find(b) != std::string::npos) {
        return true;
      }
    }
    return false;
  };
  // The search covers names and types as well as bytes, because they all end up in the body; the
  // loop ends with the first boundary found in none of them.
  while (occurs(boundary)) { boundary = randomBoundary(); }

  std::string body;
  size_t size = 0;
  // Only an estimate for reserve(): if it is too low the string reallocates, and the result is the
  // same.
  for (const auto& part : parts_) { size += part.bytes.size() + part.name.size() + part.fileName.size() + 160; }
  body.reserve(size + boundary.size() * (parts_.size() + 1));
  for (const auto& part : parts_) {
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + headerParameter(part.name) + "\"";
    // appendFilePart() never leaves the content type empty, so a file without a name still gets a
    // filename parameter, while a form field, with both empty, gets none.
    if (!part.fileName.empty() || !part.contentType.empty()) {
      body += "; filename=\"" + headerParameter(part.fileName) + "\"";
    }
    body += "\r\n";
    if (!part.contentType.empty()) { body += "Content-Type: " + headerParameter(part.contentType) + "\r\n"; }
    body += "\r\n";
    body += part.bytes;
    body += "\r\n";
  }
  body += "--" + boundary + "--\r\n";
  return Encoded{"multipart/form-data; boundary=" + boundary, std::move(body)};
}

}  // namespace net
