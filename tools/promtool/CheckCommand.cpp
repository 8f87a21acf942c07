// promtool check IMAGE.OBJ...: is the image sound? Its size, its checksum, and the section
// pointers that every image holds at the same place with the same target.
#include <iostream>

#include "Commands.h"
#include "Json.h"
#include "image/ImageFile.h"
#include "platform/Files.h"
#include "text/TextFit.h"

namespace promtool {
namespace {

const char* const kHelp =
    "usage: promtool check [--json] IMAGE.OBJ...\n"
    "\n"
    "Checks each image file: exactly 2048 bytes, the 8-bit sum of all bytes zero, and the\n"
    "section pointers whose place and target are fixed. Exit code 0 when every file is sound,\n"
    "1 otherwise.\n"
    "  --json   one JSON object per image on standard output: file, sound, size, checksum\n"
    "           (byte 0002H), sum of the bytes, the problems found, exit code and reason\n";

// A pointer is a two-byte word at offset `at`. `target` is a plain offset, so it has to go through
// PointerWord before it can be compared with the word in the image.
struct FixedPointer {
  std::uint16_t at;      // where the pointer stands
  std::uint16_t target;  // the offset it points to
  const char* what;
};

namespace img = fp::img;
// CheckOne walks this whole table, so a row added here is checked with no other change. `what`
// ends up in the message after "the pointer to the".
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

// What the check found in one file.
struct Finding {
  // While this is false, size and image keep their initial values and problems holds just the read
  // error.
  bool read = false;      // the file could be read
  std::size_t size = 0;   // bytes read (at most one more than an image)
  fp::PromImage image;
  std::vector<std::string> problems;
  bool sound() const { return read && problems.empty(); }
};

// After a successful read, the checks don't stop at the first problem: a file of the wrong size
// still has its sum and pointers tested, so one file can give several problems.
Finding CheckOne(const std::string& path) {
  Finding f;
  fp::ImageFileRead file = fp::ReadImageFile(path);
  if (!file.ok) {
    f.problems.push_back(file.error);
    return f;
  }
  f.read = true;
  // A longer file counts one byte past the image, so a 3000-byte file gives 2049, not its real
  // length.
  f.size = file.load.bytes + (file.longer ? 1 : 0);
  f.image = file.image;
  const fp::ImageLoad& load = file.load;
  if (!load.complete())
    f.problems.push_back("file too short: " + std::to_string(load.bytes) + " of " + std::to_string(fp::PromSize) + " bytes");
  else if (file.longer)
    f.problems.push_back("longer than " + std::to_string(fp::PromSize) + " bytes; the rest is not part of the image");
  // Hex4 writes four digits and "H"; dropping the first two leaves the byte, so a sum of 5AH goes
  // from "005AH" to "5AH".
  if (f.image.sum() != 0)
    f.problems.push_back("checksum wrong: the bytes sum to " + Hex4(f.image.sum()).substr(2) + ", not 00H");
  for (const auto& p : kFixed) {
    std::uint16_t word = f.image.get16be(p.at);
    std::uint16_t want = fp::PromImage::PointerWord(p.target);
    if (word != want)
      f.problems.push_back(Hex4(p.at) + " (" + fp::img::SectionPlace(p.at) + ") holds " + Hex4(word) + ", the pointer to the " +
                           p.what + " is " + Hex4(want));
  }
  return f;
}

// The text report: the size problems on standard error (as reading an image says them), the
// rest on standard output.
void Report(const std::string& path, const Finding& f) {
  // front() relies on CheckOne storing the read error before it returns early.
  if (!f.read) {
    std::cerr << path << ": " << f.problems.front() << "\n";
    return;
  }
  for (const std::string& p : f.problems) {
    // The stream is chosen by how the message begins, so these two prefixes must stay the same as
    // the size messages in CheckOne; a reworded one would move to standard output.
    const bool ofTheSize = p.starts_with("file too short") || p.starts_with("longer than");
    (ofTheSize ? std::cerr : std::cout) << path << ": " << p << "\n";
  }
  if (f.sound()) std::cout << path << ": sound\n";
}

std::string Json(const std::string& path, const Finding& f) {
  std::vector<std::string> problems;
  for (const std::string& p : f.problems) problems.push_back(JsonString(p));
  JsonObject o;
  o.text("file", path).boolean("sound", f.sound());
  // An unread file has no size, checksum or sum keys; its problems array carries the read error
  // instead.
  if (f.read) {
    o.number("size", static_cast<long long>(f.size));
    o.number("checksum", f.image.bytes[img::gen::Checksum]).number("sum", f.image.sum());
  }
  o.raw("problems", JsonArray(problems));
  // This exit value is for this file alone, while the program's exit code covers all the files.
  o.number("exit", f.sound() ? 0 : 1).text("reason", f.sound() ? "sound" : !f.read ? "cannot be read" : "not sound");
  return o.str();
}

}  // namespace

int Check(const Args& args) {
  if (WantsHelp(args)) {
    std::cout << fp::FitHelp(kHelp);
    return 0;
  }
  bool json = false;
  std::vector<std::string> files;
  // Files are only collected here and checked later, so --json applies to all of them wherever it
  // stands.
  for (const auto& a : args) {
    if (a == "--json") json = true;
    else files.push_back(a);
  }
  if (files.empty()) {
    std::cerr << fp::FitHelp(kHelp);
    return 1;
  }
  bool all = true;
  for (const auto& path : files) {
    const Finding f = CheckOne(path);
    if (json) std::cout << Json(path, f) << "\n";
    else Report(path, f);
    // One unsound file makes the result 1, but the loop goes on so that the remaining files are
    // still reported.
    all = all && f.sound();
  }
  return all ? 0 : 1;
}

}  // namespace promtool
