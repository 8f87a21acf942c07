// promtool check IMAGE.OBJ...: is the image sound? Its size, its checksum, and the section
// pointers that every image holds at the same place with the same target.
#include <iostream>

#include "Commands.h"

namespace promtool {
namespace {

const char* const kHelp =
    "usage: promtool check IMAGE.OBJ...\n"
    "\n"
    "Checks each image file: exactly 2048 bytes, the 8-bit sum of all bytes zero, and the\n"
    "section pointers whose place and target are fixed. Exit code 0 when every file is sound,\n"
    "1 otherwise.\n";

struct FixedPointer {
  std::uint16_t at;      // where the pointer stands
  std::uint16_t target;  // the offset it points to
  const char* what;
};

constexpr FixedPointer kFixed[] = {
    {0x0008, 0x0020, "radio environment"},  {0x000A, 0x003A, "keyboard header"},
    {0x000E, 0x0100, "channel definition"}, {0x0010, 0x00A0, "audio definition"},
    {0x0012, 0x0700, "action table"},       {0x0014, 0x07C0, "manufacture section"},
    {0x0020, 0x0027, "on/off block"},       {0x0022, 0x0030, "alarm block"},
    {0x003A, 0x0040, "key block 1"},        {0x003C, 0x0060, "key block 2"},
    {0x003E, 0x0080, "key block 3"},        {0x0100, 0x010C, "channel table"},
    {0x0700, 0x06C5, "BAK table"},
};

bool CheckOne(const std::string& path) {
  bool exact = false;
  auto image = LoadImage(path, &exact);
  if (!image) return false;
  bool sound = exact;
  if (image->sum() != 0) {
    std::cout << path << ": checksum wrong: the bytes sum to " << Hex4(image->sum()).substr(2) << ", not 00H\n";
    sound = false;
  }
  for (const auto& p : kFixed) {
    std::uint16_t word = image->get16be(p.at);
    std::uint16_t want = static_cast<std::uint16_t>(0xC000 + p.target);
    if (word != want) {
      std::cout << path << ": " << Hex4(p.at) << " (" << SectionOffset(p.at) << ") holds " << Hex4(word)
                << ", the pointer to the " << p.what << " is " << Hex4(want) << "\n";
      sound = false;
    }
  }
  if (sound) std::cout << path << ": sound\n";
  return sound;
}

}  // namespace

int Check(const Args& args) {
  if (WantsHelp(args)) {
    std::cout << kHelp;
    return 0;
  }
  if (args.empty()) {
    std::cerr << kHelp;
    return 1;
  }
  bool all = true;
  for (const auto& a : args) all = CheckOne(a) && all;
  return all ? 0 : 1;
}

}  // namespace promtool
