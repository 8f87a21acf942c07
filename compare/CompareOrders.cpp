// Two orders field by field, through the order's field tables: the general part, the channel
// slots, the personalities with their telegrams, each value as the order file writes it.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "compare/FieldPlace.h"
#include "image/PromImage.h"
#include "orderdata/OrderFile.h"

namespace fp::cmp {
namespace {

using Kind = FieldPlace::Kind;
using Part = FieldPlace::ChannelPart;

constexpr std::pair<std::uint16_t, std::uint16_t> One(std::uint16_t at) { return {at, at}; }

constexpr std::pair<std::uint16_t, std::uint16_t> SynthesizerRange{img::Synthesizer, img::Telegrams - 1};
constexpr std::pair<std::uint16_t, std::uint16_t> KeyTableRange{img::key::Table, img::Audio - 1};
constexpr std::pair<std::uint16_t, std::uint16_t> AdjustedKeys{img::key::AdjustFirst, img::key::AdjustLast};
constexpr std::pair<std::uint16_t, std::uint16_t> ChanGuardRange{img::ChanGuard, img::Channels - 1};
constexpr std::pair<std::uint16_t, std::uint16_t> TelegramPage{img::Telegrams, img::TelLists - 1};
constexpr std::pair<std::uint16_t, std::uint16_t> ListPage{img::TelLists, img::BakTable - 1};

// The bytes of the image that a general field decides, by the field's name in the field table.
struct GeneralBytes {
  std::string_view name;
  Ranges bytes;
};

const std::vector<GeneralBytes>& GeneralFieldBytes() {
  namespace g = img::gen;
  namespace e = img::env;
  namespace au = img::audio;
  static const std::vector<GeneralBytes> bytes = {
      {"Fnr", {{img::mfg::SerialNo, img::mfg::SerialNo + img::mfg::SerialNoSize - 1}}},
      {"TYP", {{img::mfg::Type1, img::mfg::Type2}, SynthesizerRange}},
      {"OptA", {SynthesizerRange}},
      {"OptB", {SynthesizerRange}},
      {"OptH", {One(g::Option)}},
      {"CB", {One(au::Flags)}},
      {"CBT", {One(g::CbTypeBit), KeyTableRange}},
      {"CNU", {{g::CodeplugNumber, g::CodeplugNumber + 1}}},
      {"IOL", {{e::IoLines, e::IoLines + e::IoLinesSize - 1}}},
      {"ODA", {One(e::OnOffDisable)}},
      {"TIO", {One(e::TimeOffTimer)}},
      {"CGG", {ChanGuardRange}},
      {"MIV", {One(au::Volumes), AdjustedKeys}},
      {"MAV", {One(au::Volumes), AdjustedKeys}},
      {"DEV", {One(au::DefaultVolumes)}},
      {"GCV", {One(au::DefaultVolumes)}},
      {"ACA", {One(au::Alert1), One(au::Alert2)}},
      {"ALT", {One(e::AlarmTime), One(au::AlarmTime1), One(au::AlarmTime2)}},
      {"AFB", {One(au::Feedback1), One(au::Feedback2)}},
      {"GTE", {One(g::GroupToneEntry), AdjustedKeys}},
  };
  return bytes;
}

Ranges BytesOfGeneralField(std::string_view name) {
  for (const GeneralBytes& g : GeneralFieldBytes())
    if (g.name == name) return g.bytes;
  return {};  // a field the image keeps no trace of (comment, type code, CDI, RPL ...)
}

// The personality fields that also change how its telegrams are coded.
constexpr std::string_view TelegramCodingFields[] = {"TON", "PRE", "DUR", "BAS", "PAU", "GRP", "POS"};

// A field as the order file names it: a line's field by the line's key, an option by its
// letter ("Opt H"), a sub-field by its key, or with the line's key before it where the table
// has that key more than once ("GRP BDT", "PTA PLG", "TON DTM" beside the DTM telegram).
template <class Record, std::size_t N>
std::string FieldName(const Field<Record> (&rows)[N], std::size_t at) {
  const Field<Record>& f = rows[at];
  std::string_view key = f.key;
  while (key.ends_with(' ')) key.remove_suffix(1);
  if (f.form == FileForm::Option) return "Opt " + std::string(key);
  if (!IsSubField(f.form)) return std::string(key);
  std::size_t same = 0;
  for (const Field<Record>& r : rows) same += r.key == f.key ? 1 : 0;
  if (same == 1) return std::string(key);
  std::size_t line = at;
  while (line > 0 && IsSubField(rows[line].form)) --line;
  return std::string(rows[line].key) + " " + std::string(key);
}

// A channel field as the channel line writes it; a frequency without the blanks that align it.
std::string ChannelValue(const fp::ChannelField& f, const ChannelSlot& c) {
  std::string s = SlotText(f, c);
  if (f.value == SlotValue::Frequency) s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  return s;
}

// The part of the channel's bytes in the image that a channel field sets.
Part PartOf(const fp::ChannelField& f) {
  if (f.name == "CHF") return Part::Number;
  if (f.name == "TXF") return Part::Transmit;
  if (f.name == "RXF") return Part::Receive;
  if (f.name == "CGE" || f.name == "CGD") return Part::Tones;
  return Part::Flags;  // POW, PLG, SPS
}

std::pair<std::uint16_t, std::uint16_t> BlockRange(int j) {
  const std::uint16_t first = img::action::Block(j);
  return {first, static_cast<std::uint16_t>(first + img::action::BlockSize - 1)};
}

// Two spellings of one number ("1.0" and "1", " 82.340000" and "82.34") are one value: the
// calculation reads the field as that number. Only plain decimals count; any other text
// (digits of a telegram, a serial number) is compared as it stands.
bool SameNumber(std::string_view a, std::string_view b) {
  const auto plain = [](std::string_view s, double& v) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    s.remove_prefix(first);
    std::size_t i = s[0] == '-' ? 1 : 0, digits = 0, dots = 0;
    for (; i < s.size(); ++i) {
      if (s[i] >= '0' && s[i] <= '9') ++digits;
      else if (s[i] == '.' && ++dots == 1) continue;
      else return false;
    }
    if (digits == 0) return false;
    v = std::strtod(std::string(s).c_str(), nullptr);
    return true;
  };
  double x = 0, y = 0;
  return plain(a, x) && plain(b, y) && x == y;
}

class Collector {
 public:
  explicit Collector(std::vector<FieldDifference>& out) : out_(out) {}
  // Adds a difference when the values differ.
  void field(std::string name, std::string a, std::string b, FieldPlace place) {
    // Names and texts are what they spell: a serial number of digits is no number.
    static const std::string_view Texts[] = {"Fnr", "Ord", "Txt", "Prg", "Typ", "Cb"};
    const bool text = std::find(std::begin(Texts), std::end(Texts), name) != std::end(Texts);
    if (a == b || (!text && SameNumber(a, b))) return;
    out_.push_back({{std::move(name), std::move(a), std::move(b), {}}, std::move(place)});
  }

 private:
  std::vector<FieldDifference>& out_;
};

// The index of a telegram by its key ("ENC" 0 .. "FDE" 20).
std::size_t TelegramIndex(std::string_view key) {
  return static_cast<std::size_t>(std::find(TelegramKeys.begin(), TelegramKeys.end(), key) - TelegramKeys.begin());
}

std::string ChannelName(int no) { return "channel " + std::to_string(no); }
std::string PersonalityName(int j) { return "personality " + std::to_string(j); }

// The personality as one text, for a personality that only one side has: its block of the
// order file, lines joined by blanks.
std::string PersonalityText(const OrderRecord& o, int j) {
  OrderRecord only;
  for (auto& p : only.Sps) p.SPS = "N";
  only.Sps[static_cast<std::size_t>(j)] = o.Sps[static_cast<std::size_t>(j)];
  std::string text;
  bool inBlock = false;
  for (const std::string& line : OrderFileLines(only, "")) {
    if (line.starts_with("END=")) break;
    inBlock = inBlock || line.starts_with("SPS=");
    if (inBlock) text += (text.empty() ? "" : " ") + line;
  }
  return text;
}

void CompareChannels(const OrderRecord& a, const OrderRecord& b, Collector& out) {
  for (int no = 1; no <= ChannelCount; ++no) {
    const ChannelSlot& ca = a.Channel(no);
    const ChannelSlot& cb = b.Channel(no);
    if (!ca.InUse() && !cb.InUse()) continue;
    FieldPlace place{Kind::Channel, no, Part::Number, {}};
    if (!ca.InUse() || !cb.InUse()) {
      out.field(ChannelName(no), ca.InUse() ? ChannelLine(ca) : "", cb.InUse() ? ChannelLine(cb) : "", place);
      continue;
    }
    place.kind = Kind::ChannelField;
    for (const fp::ChannelField& f : fp::ChannelFields) {
      place.part = PartOf(f);
      out.field(ChannelName(no) + " " + std::string(f.name), ChannelValue(f, ca), ChannelValue(f, cb), place);
    }
  }
}

void ComparePersonality(const OrderRecord& a, const OrderRecord& b, int j, Collector& out) {
  const SpsSlot& pa = a.Sps[static_cast<std::size_t>(j)];
  const SpsSlot& pb = b.Sps[static_cast<std::size_t>(j)];
  const Ranges whole = {{img::action::PtrBlock(j), static_cast<std::uint16_t>(img::action::PtrBlock(j) + 1)},
                        BlockRange(j), TelegramPage, ListPage};
  if (!pa.InUse() && !pb.InUse()) return;
  if (!pa.InUse() || !pb.InUse()) {
    out.field(PersonalityName(j), pa.InUse() ? PersonalityText(a, j) : "", pb.InUse() ? PersonalityText(b, j) : "",
              {Kind::Personality, j, Part::Number, whole});
    return;
  }
  for (std::size_t at = 0; at < std::size(SpsFields); ++at) {
    const SpsField& f = SpsFields[at];
    const std::string name = PersonalityName(j) + " " + FieldName(SpsFields, at);
    if (f.form == FileForm::Telegram) {
      const std::size_t k = TelegramIndex(f.key);
      const Telegram& ta = pa.Tel[k];
      const Telegram& tb = pb.Tel[k];
      // A telegram out of use is "N" in the file: one side only is said as a value left empty.
      out.field(name, ta.InUse() ? TelegramText(ta) : "", tb.InUse() ? TelegramText(tb) : "",
                {Kind::Telegram, j, Part::Number, {TelegramPage, ListPage, BlockRange(j)}});
      continue;
    }
    if (f.text.get == nullptr) continue;
    Ranges bytes = {BlockRange(j)};
    if (std::find(std::begin(TelegramCodingFields), std::end(TelegramCodingFields), f.name) !=
        std::end(TelegramCodingFields))
      bytes.insert(bytes.end(), {TelegramPage, ListPage});
    out.field(name, std::string(f.text.get(pa)), std::string(f.text.get(pb)),
              {Kind::PersonalityField, j, Part::Number, std::move(bytes)});
  }
}

}  // namespace

std::vector<FieldDifference> CompareOrderFields(const OrderRecord& a, const OrderRecord& b) {
  std::vector<FieldDifference> out;
  Collector c(out);
  for (std::size_t at = 0; at < std::size(OrderFields); ++at) {
    const OrderField& f = OrderFields[at];
    if (f.text.get == nullptr) continue;  // a line of the file that is no field ("Ord=")
    c.field(FieldName(OrderFields, at), std::string(f.text.get(a)), std::string(f.text.get(b)),
            {Kind::General, 0, Part::Number, BytesOfGeneralField(f.name)});
  }
  CompareChannels(a, b, c);
  for (int j = 0; j < SpsCount; ++j) ComparePersonality(a, b, j, c);
  return out;
}

std::vector<Difference> CompareOrders(const OrderRecord& a, const OrderRecord& b) {
  std::vector<Difference> out;
  for (FieldDifference& f : CompareOrderFields(a, b)) out.push_back(std::move(f.difference));
  return out;
}

}  // namespace fp::cmp
