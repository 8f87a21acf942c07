// promtool history RADIO: one radio's transfers, oldest first, each write with what it changed
// against the image the radio held before it.
#include <iostream>

#include "Commands.h"
#include "Json.h"
#include "LedgerAccess.h"
#include "compare/Differences.h"
#include "text/TerminalText.h"

namespace promtool {
namespace {

using fp::ledger::Bytes;

// The byte ranges in which two images differ: "3 bytes differ: 0123H-0124H, 07CCH".
std::string ByteChanges(const Bytes& a, const Bytes& b);

// What a write changed, field by field in the order's terms ("channel 3 TXF 150.012500 ->
// 151.025000"); the radio's own bytes are left out. Images that are not whole PROMs (a short
// image file) are told by their differing bytes.
std::vector<std::string> Changes(const Bytes& a, const Bytes& b) {
  if (a.size() != fp::PromSize || b.size() != fp::PromSize) return {ByteChanges(a, b)};
  std::vector<std::string> lines;
  for (const fp::cmp::Difference& d : fp::cmp::CompareImages(a, b, false)) {
    std::string line = d.field + " " + (d.a.empty() ? "(none)" : d.a) + " -> " + (d.b.empty() ? "(none)" : d.b);
    if (const std::string at = fp::cmp::OffsetsText(d); !at.empty() && d.field.rfind("bytes", 0) != 0)
      line += "  [" + at + "]";
    lines.push_back(line);
  }
  if (lines.empty()) lines.push_back("the same image (the radio's own bytes aside)");
  return lines;
}

std::string ByteChanges(const Bytes& a, const Bytes& b) {
  const std::size_t n = std::max(a.size(), b.size());
  auto at = [](const Bytes& x, std::size_t i) { return i < x.size() ? x[i] : -1; };
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (at(a, i) == at(b, i)) continue;
    ++count;
    if (!ranges.empty() && ranges.back().second + 1 == i) ranges.back().second = i;
    else ranges.emplace_back(i, i);
  }
  if (count == 0) return "the same image";
  std::string s = std::to_string(count) + (count == 1 ? " byte differs: " : " bytes differ: ");
  for (std::size_t i = 0; i < ranges.size() && i < 8; ++i) {
    s.append(i ? ", " : "").append(Hex4(static_cast<unsigned>(ranges[i].first)));
    if (ranges[i].second != ranges[i].first) s.append("-").append(Hex4(static_cast<unsigned>(ranges[i].second)));
  }
  if (ranges.size() > 8) s += " ...";
  return s;
}

}  // namespace

int RadioLife(fp::ledger::Ledger& ledger, const std::string& fnr, bool json) {
  fp::ledger::Filter f;
  f.fnr = fnr;
  f.oldestFirst = true;
  const std::vector<fp::ledger::Record> life = ledger.history(f);
  if (life.empty()) {
    std::cerr << "promtool history: the ledger holds no transfer of a radio with Fnr " << fp::ForTerminal(fnr) << "\n";
    return 1;
  }
  std::string known;  // the digest of what the radio held after the record before
  for (const fp::ledger::Record& r : life) {
    using fp::ledger::Outcome;
    const bool write = r.kind != fp::ledger::Kind::Read;
    const std::string before = !r.readDigest.empty() ? r.readDigest : known;
    std::vector<std::string> change;
    if (write && !r.writtenDigest.empty()) {
      const std::string head = "image " + r.writtenDigest.substr(0, 12);
      if (before.empty()) {
        change.push_back(head + "; what the radio held before is not in the ledger");
      } else {
        change.push_back(head + " over " + before.substr(0, 12) + ":");
        const auto a = ledger.image(before), b = ledger.image(r.writtenDigest);
        if (a && b) {
          for (std::string& c : Changes(*a, *b)) change.push_back("  " + std::move(c));
        } else {
          change.push_back("  an image is missing from the ledger");
        }
      }
    }
    if (json) {
      std::string o = HistoryJson(r);
      o.pop_back();
      std::vector<std::string> texts;
      for (std::size_t i = 1; i < change.size(); ++i) texts.push_back(JsonString(change[i].substr(2)));
      std::cout << o << ",\"before_digest\":" << JsonString(write ? before : "") << ",\"changes\":" << JsonArray(texts)
                << "}\n";
    } else {
      if (&r == &life.front()) std::cout << HistoryHeadings();
      std::cout << HistoryLine(r);
      for (const std::string& c : change) std::cout << "      " << fp::ForTerminal(c) << "\n";
    }
    if (r.kind == fp::ledger::Kind::Read && r.outcome == Outcome::Done) known = r.readDigest;
    else if (write && (r.outcome == Outcome::Verified || r.outcome == Outcome::Done)) known = r.writtenDigest;
    else if (write && r.outcome != Outcome::Failed) known.clear();  // a partial image
    else if (!r.readDigest.empty()) known = r.readDigest;
  }
  return 0;
}

}  // namespace promtool
