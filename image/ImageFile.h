// The image file (.OBJ): the bare 2048-byte image, file offset n = image offset n, no header,
// no trailer. It is written as 16 blocks of 128 bytes in ascending order and read the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "image/PromImage.h"
#include "platform/Files.h"

namespace fp {

constexpr std::string_view ImageFileExt = ".OBJ";
constexpr std::size_t ImageBlockSize = 128;
constexpr std::size_t ImageBlockCount = PromSize / ImageBlockSize;  // 16

// The bytes of the file for an image: block k holds image offsets 128 k to 128 k + 127.
std::vector<std::uint8_t> ImageFileBytes(const PromImage& image);

struct ImageLoad {
  std::size_t bytes = 0;   // image bytes taken from the file (at most 2048)
  std::size_t blocks = 0;  // whole 128-byte blocks among them
  bool complete() const { return bytes == PromSize; }
};

// Writes the image file at path: under a temporary name, renamed into place once complete.
plat::FileResult WriteImageFile(const std::string& path, const PromImage& image);

// Takes the file's bytes into the image from offset 0: a longer file gives its first 2048
// bytes; a shorter one fills the image as far as it goes and leaves the rest as it was.
ImageLoad LoadImageFileBytes(std::span<const std::uint8_t> data, PromImage& image);

}  // namespace fp
