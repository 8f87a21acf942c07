/*
 * Converts between a PromImage and the bytes of its file, and reads such a file from disk.
 * ReadImageFile first rules out names that are missing or no regular file, then reads the bytes
 * and passes them to LoadImageFileBytes; each early return leaves ok false with the reason in
 * error.
 */
#include "image/ImageFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/Files.h"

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
  // A file of 300 bytes gives bytes 300 and blocks 2: the 44 bytes past the second block are
  // copied too, and complete() is false.
  load.bytes = std::min(data.size(), PromSize);
  load.blocks = load.bytes / ImageBlockSize;
  std::copy_n(data.begin(), load.bytes, image.bytes.begin());
  return load;
}

namespace {
// What a name that is no regular file is, for "not an image: it is ...".
std::string WhatItIs(std::filesystem::file_type type) {
  using ft = std::filesystem::file_type;
  switch (type) {
    case ft::directory: return "it is a folder";
    case ft::fifo: return "it is a pipe (FIFO)";
    case ft::character: return "it is a character device";
    case ft::block: return "it is a block device";
    case ft::socket: return "it is a socket";
    default: return "it is not a file";
  }
}
}  // namespace

ImageFileRead ReadImageFile(const std::string& path) {
  ImageFileRead r;
  const auto found = plat::FindFile(path);
  std::error_code ec;
  const auto status = std::filesystem::status(found ? *found : path, ec);
  if (ec || !std::filesystem::exists(status)) {
    r.error = plat::ReadFailureReason(path);
    return r;
  }
  if (!std::filesystem::is_regular_file(status)) {
    r.error = "not an image: " + WhatItIs(status.type());
    return r;
  }
  const plat::ReadResult file = plat::ReadFile(*found, PromSize);
  if (!file.ok) {
    r.error = file.error.empty() ? plat::ReadFailureReason(path) : file.error;
    return r;
  }
  if (file.data.empty()) {
    r.error = "empty: the file holds no byte of an image";
    return r;
  }
  // A short file still ends with ok true: r.image starts as all FFH, so what the file lacks stays
  // FFH, and load tells how far it went.
  r.load = LoadImageFileBytes(file.data, r.image);
  // With the read limited to PromSize, load is the same for a file of 2048 bytes and a longer one;
  // this flag tells them apart.
  r.longer = file.truncated;
  r.ok = true;
  return r;
}

}  // namespace fp
