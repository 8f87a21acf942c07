// Fuzz target of the order file reader: any bytes read without a fault, and the order they give
// survives a write and a read unchanged (its file text, its derived CbType, every field).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "orderdata/OrderFile.h"

namespace {

using namespace fp;

// Shows the first line where the two texts part, and stops.
[[noreturn]] void Fail(const char* what, const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  std::size_t from = a.rfind('\n', at == 0 ? 0 : at - 1);
  from = from == std::string::npos ? 0 : from + 1;
  auto line = [&](const std::string& s) { return s.substr(from, s.find('\n', from) - from); };
  std::fprintf(stderr, "order file round trip: %s\n  first:  %s\n  second: %s\n", what,
               line(a).c_str(), line(b).c_str());
  std::abort();
}

// What the file does not carry: the parts of a telegram behind a follow-on "N", and a
// frequency beyond the six decimals written.
void Normalize(OrderRecord& o, const OrderRecord& like) {
  for (SpsSlot& p : o.Sps)
    for (Telegram& t : p.Tel) {
      Telegram fresh;
      if (!t.HasFol1()) {
        t.Pre1 = fresh.Pre1;
        t.Dur1 = fresh.Dur1;
        t.Fol2 = fresh.Fol2;
      }
      if (!t.HasFol2()) {
        t.Pre2 = fresh.Pre2;
        t.Dur2 = fresh.Dur2;
      }
    }
  for (std::size_t i = 0; i < o.Channels.size(); ++i) {
    ChannelSlot& c = o.Channels[i];
    const ChannelSlot& l = like.Channels[i];
    if (FrequencyText(c.TXF) == FrequencyText(l.TXF)) c.TXF = l.TXF;
    if (FrequencyText(c.RXF) == FrequencyText(l.RXF)) c.RXF = l.RXF;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static OrderRecord first, second;  // 47 kB each: kept off the stack
  first = OrderRecord{};
  second = OrderRecord{};

  OrderFileRead info1 = ReadOrderText(std::string_view(reinterpret_cast<const char*>(data), size), first);
  const std::string name = info1.hasOrderName ? info1.orderName.str() : "TEMP";
  const std::string text1 = OrderFileText(first, name);

  OrderFileRead info2 = ReadOrderText(text1, second);
  const std::string text2 = OrderFileText(second, name);
  if (text1 != text2) Fail("file text differs", text1, text2);
  if (!info2.hasOrderName || info2.orderName.view() != name) Fail("order name differs", name, info2.orderName.str());
  if (info2.valuErrors != 0) Fail("written numbers do not convert", text1, text2);
  if (first.CbType != second.CbType) Fail("CbType differs", text1, text2);

  Normalize(first, second);
  Normalize(second, second);
  if (!(first == second)) Fail("a field the file does not show differs", text1, text2);
  return 0;
}
