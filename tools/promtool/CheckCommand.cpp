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

namespace img = fp::img;
constexpr FixedPointer kFixed[] = {
    {img::gen::PtrEnvironment, img::Environment, "radio environment"},
    {img::gen::PtrKeyboard, img::KeyHeader, "keyboard header"},
    {img::gen::PtrChannels, img::Channels, "channel definition"},
    {img::gen::PtrAudio, img::Audio, "audio definition"},
    {img::gen::PtrAction, img::Action, "action table"},
    {img::gen::PtrManufact, img::Manufact, "manufacture section"},
    {img::env::PtrOnOff, img::env::OnOffBlock, "on/off block"},
    {img::env::PtrAlarm, img::env::AlarmBlock, "alarm block"},
    {img::key::PtrBlock1, img::key::Block1, "key block 1"},
    {img::key::PtrBlock2, img::key::Block2, "key block 2"},
    {img::key::PtrBlock3, img::key::Block3, "key block 3"},
    {img::chan::PtrTable, img::chan::Table, "channel table"},
    {img::action::PtrBak5, img::action::Bak5, "BAK table"},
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
    std::uint16_t want = fp::PromImage::PointerWord(p.target);
    if (word != want) {
      std::cout << path << ": " << Hex4(p.at) << " (" << fp::img::SectionPlace(p.at) << ") holds " << Hex4(word)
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
