#pragma once

/// The compression of an outgoing chat image: the JPEG quality, 0 (smallest) to 1
/// (best), that the image is encoded with before it is handed to the chat service.
struct ChatImageOptions {
  double compressionQuality = 1;
  bool operator==(const ChatImageOptions&) const = default;
};
