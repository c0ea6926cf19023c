#pragma once

#include <string>
#include <vector>

namespace net {

/// The parts of a multipart/form-data body, in the order they were appended, and their
/// encoding. A body block of the server client receives one to append its files.
class MultipartBody {
 public:
  struct Part {
    std::string name;
    std::string fileName;     // "" for a plain form field
    std::string contentType;  // "" for a plain form field
    std::string bytes;
    bool operator==(const Part&) const = default;
  };
  struct Encoded {
    std::string contentType;  // "multipart/form-data; boundary=..."
    std::string body;
  };

  // A fresh random boundary.
  MultipartBody();
  // The boundary to use unless the content contains it (tests pick one to collide).
  explicit MultipartBody(std::string preferredBoundary);

  void appendFormField(std::string name, std::string value);
  // An empty content type goes as "application/octet-stream".
  void appendFilePart(std::string bytes, std::string name, std::string fileName, std::string contentType);

  const std::vector<Part>& parts() const { return parts_; }

  // The boundary never occurs in any part: when the preferred one does, a new random one
  // is drawn, so no file content can end the body early. Quotes, CR and LF in names
  // and file names are sent as %22, %0D and %0A so they cannot break the part headers.
  Encoded encode() const;

 private:
  static std::string randomBoundary();

  std::string boundary_;
  std::vector<Part> parts_;
};

}  // namespace net
