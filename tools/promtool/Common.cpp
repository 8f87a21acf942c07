/*
 * Reads image and order files for the commands, turning a failed read into a line on standard
 * error that begins with the path, and holds the hex format and help test they share.
 */
#include <cstdio>
#include <iostream>

#include "Commands.h"
#include "platform/Files.h"
#include "orderdata/OrderFile.h"
#include "image/ImageFile.h"

namespace promtool {

std::optional<fp::PromImage> LoadImage(const std::string& path, bool* exact) {
  fp::ImageFileRead file = fp::ReadImageFile(path);
  if (!file.ok) {
    std::cerr << path << ": " << file.error << "\n";
    return std::nullopt;
  }
  const bool whole = file.load.complete() && !file.longer;
  if (!file.load.complete())
    std::cerr << path << ": file too short: " << file.load.bytes << " of " << fp::PromSize << " bytes\n";
  else if (file.longer)
    std::cerr << path << ": longer than " << fp::PromSize << " bytes; the rest is not part of the image\n";
  // A file of the wrong length still returns its image, so a caller that cares must pass `exact`;
  // Decode does, and then ends with 2 instead of 0.
  if (exact) *exact = whole;
  return file.image;
}

bool ReadOrder(const std::string& path, fp::OrderRecord& order) {
  fp::OrderFileReader reader(order);
  switch (fp::FeedOrderFile(path, reader)) {
    case fp::OrderFileStatus::Read: return true;
    case fp::OrderFileStatus::NotOpened:
    case fp::OrderFileStatus::ReadInPart:
      std::cerr << path << ": cannot be read: " << plat::ReadFailureReason(path) << "\n";
      return false;
  }
  return false;
}

std::string Hex4(unsigned v) {
  char buf[16];
  // The mask keeps the low 16 bits: 12345H is written "2345H".
  std::snprintf(buf, sizeof buf, "%04XH", v & 0xFFFF);
  return buf;
}

bool WantsHelp(const Args& args) {
  for (const auto& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

}  // namespace promtool
