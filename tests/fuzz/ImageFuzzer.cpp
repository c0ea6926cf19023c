// Images from the network or the disk cache: any bytes to a decoded bitmap or an error.
#include "Platform/ui/Image.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto image = ui::Image::fromData(std::string_view(reinterpret_cast<const char*>(data), size));
  if (image.ok()) {
    const ui::ImagePtr& decoded = image.value();
    (void)decoded->pixelAt(decoded->pixelWidth() - 1, decoded->pixelHeight() - 1);
  }
  return 0;
}
