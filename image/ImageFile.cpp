#include "image/ImageFile.h"

#include <algorithm>

namespace fp {

std::vector<std::uint8_t> ImageFileBytes(const PromImage& image) {
  std::vector<std::uint8_t> out;
  out.reserve(PromSize);
  for (std::size_t k = 0; k < ImageBlockCount; ++k) {
    const auto block = image.bytes.begin() + static_cast<std::ptrdiff_t>(k * ImageBlockSize);
    out.insert(out.end(), block, block + static_cast<std::ptrdiff_t>(ImageBlockSize));
  }
  return out;
}

plat::FileResult WriteImageFile(const std::string& path, const PromImage& image) {
  const std::vector<std::uint8_t> bytes = ImageFileBytes(image);
  return plat::WriteFileAtomic(path, bytes);
}

ImageLoad LoadImageFileBytes(std::span<const std::uint8_t> data, PromImage& image) {
  ImageLoad load;
  load.bytes = std::min(data.size(), PromSize);
  load.blocks = load.bytes / ImageBlockSize;
  std::copy_n(data.begin(), load.bytes, image.bytes.begin());
  return load;
}

}  // namespace fp
