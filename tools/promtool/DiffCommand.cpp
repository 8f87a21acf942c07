// promtool diff A.OBJ B.OBJ: the bytes in which two images differ, by section and offset.
#include <iostream>

#include "Commands.h"
#include "text/Convert.h"

namespace promtool {
namespace {

const char* const kHelp =
    "usage: promtool diff A.OBJ B.OBJ\n"
    "\n"
    "Lists every byte in which the two images differ: the image offset, the section and the\n"
    "offset within it, the byte of A and the byte of B. Exit code 0 when they are the same,\n"
    "1 when they differ, 2 when a file cannot be read.\n";

}  // namespace

int Diff(const Args& args) {
  if (WantsHelp(args)) {
    std::cout << kHelp;
    return 0;
  }
  if (args.size() != 2) {
    std::cerr << kHelp;
    return 2;
  }
  auto a = LoadImage(args[0]);
  auto b = LoadImage(args[1]);
  if (!a || !b) return 2;
  int differ = 0;
  for (std::size_t i = 0; i < fp::PromSize; ++i) {
    if (a->bytes[i] == b->bytes[i]) continue;
    ++differ;
    std::string where = fp::img::SectionPlace(i);
    where.resize(std::max<std::size_t>(where.size(), 18), ' ');
    std::cout << Hex4(static_cast<unsigned>(i)) << "  " << where << "  " << fp::HexByte(a->bytes[i]) << "  "
              << fp::HexByte(b->bytes[i]) << "\n";
  }
  if (differ) std::cout << differ << " bytes differ\n";
  return differ ? 1 : 0;
}

}  // namespace promtool
