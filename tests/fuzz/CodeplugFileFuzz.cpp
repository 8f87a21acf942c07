// Fuzz target of the .plg reader: any file reads without a fault into fields that write back
// as a file which reads to the same fields and the same 32-byte plug content.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "codeplug/CodeplugData.h"
#include "platform/Files.h"
#include "text/Convert.h"

namespace {

using namespace fp;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, ".plg round trip: %s\n", what);
  std::abort();
}

double Convert(std::string_view text) {
  double v = 0;
  return ValuErrConvert(text, v) ? v : 0;
}

// The file read as the codeplug screen reads it, and the plug content computed.
void Load(std::string_view text, CodeplugData& d) {
  ReadPlugFileLines(d, plat::SplitLines(text, 255, PlugFileLineCount));
  ComputePlugContent(d, Convert);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CodeplugData first, second;
  Load(std::string_view(reinterpret_cast<const char*>(data), size), first);
  const auto lines = PlugFileLines(first);
  if (lines.size() != static_cast<std::size_t>(PlugFileLineCount)) Fail("not 40 lines written");
  Load(plat::JoinLinesCrLf(lines), second);
  if (PlugFileLines(second) != lines) Fail("the written file reads to other fields");
  if (second.Content != first.Content) Fail("the written file gives another plug content");
  return 0;
}
