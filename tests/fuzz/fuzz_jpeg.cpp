// The JPEG loader: any bytes as a picture file. A picture it accepts is within the size the
// loader allows and as large as its pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  host::Picture picture;
  std::string error;
  if (!host::LoadPictureFromMemory(data, size, picture, error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (picture.Width() < 1 || picture.Height() < 1 || picture.Width() > 4096 ||
      picture.Height() > 4096 ||
      picture.Pixels().size() !=
          static_cast<std::size_t>(picture.Width()) * static_cast<std::size_t>(picture.Height())) {
    std::abort();
  }
  return 0;
}
