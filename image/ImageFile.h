// The image file (.OBJ): the bare 2048-byte image, file offset n = image offset n, no header,
// no trailer. It is written as 16 blocks of 128 bytes in ascending order and read the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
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

// An image file read from disk (its name found whatever its case).
struct ImageFileRead {
  bool ok = false;      // bytes were read into the image (see load and longer)
  PromImage image;      // FFH beyond what the file held
  ImageLoad load;
  bool longer = false;  // the file goes on after 2048 bytes
  std::string error;    // when not ok: why, as one phrase ("not an image: it is a folder", "empty")
};

// Reads an image file. Only a regular file is read: a folder, a pipe (FIFO), a device or a
// socket is "not an image" with what it is, never opened (a pipe would wait for a writer);
// an empty file is "empty"; a file that cannot be read gives the system's reason.
ImageFileRead ReadImageFile(const std::string& path);

}  // namespace fp
