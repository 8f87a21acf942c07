// Two orders field by field: the general part, the channel slots, the personalities and their
// telegrams, each value as the order file writes it.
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

// A general field: its key, its value, and the bytes of the image it decides.
struct GeneralField {
  const char* name;
  std::string (*value)(const OrderRecord&);
  Ranges bytes;
};

const std::vector<GeneralField>& GeneralFields() {
  namespace g = img::gen;
  namespace e = img::env;
  namespace au = img::audio;
  static const std::vector<GeneralField> fields = {
      {"Txt", [](const OrderRecord& o) { return o.Txt.str(); }, {}},
      {"Fnr", [](const OrderRecord& o) { return o.Fnr.str(); },
       {{img::mfg::SerialNo, img::mfg::SerialNo + img::mfg::SerialNoSize - 1}}},
      {"Typ", [](const OrderRecord& o) { return o.TYP.str(); }, {{img::mfg::Type1, img::mfg::Type2}, SynthesizerRange}},
      {"Opt A", [](const OrderRecord& o) { return o.OptA.str(); }, {SynthesizerRange}},
      {"Opt B", [](const OrderRecord& o) { return o.OptB.str(); }, {SynthesizerRange}},
      {"Opt C", [](const OrderRecord& o) { return o.OptC.str(); }, {}},
      {"Opt E", [](const OrderRecord& o) { return o.OptE.str(); }, {}},
      {"Opt G", [](const OrderRecord& o) { return o.OptG.str(); }, {}},
      {"Opt H", [](const OrderRecord& o) { return o.OptH.str(); }, {One(g::Option)}},
      {"Cb", [](const OrderRecord& o) { return o.CB.str(); }, {One(au::Flags)}},
      {"CBT", [](const OrderRecord& o) { return o.CBT.str(); }, {One(g::CbTypeBit), KeyTableRange}},
      {"CNU", [](const OrderRecord& o) { return o.CNU.str(); }, {{g::CodeplugNumber, g::CodeplugNumber + 1}}},
      {"IOL", [](const OrderRecord& o) { return o.IOL.str(); },
       {{e::IoLines, e::IoLines + e::IoLinesSize - 1}}},
      {"ODA", [](const OrderRecord& o) { return o.ODA.str(); }, {One(e::OnOffDisable)}},
      {"TIO", [](const OrderRecord& o) { return o.TIO.str(); }, {One(e::TimeOffTimer)}},
      {"CDI", [](const OrderRecord& o) { return o.CDI.str(); }, {}},
      {"CGG", [](const OrderRecord& o) { return o.CGG.str(); }, {ChanGuardRange}},
      {"RPL", [](const OrderRecord& o) { return o.RPL.str(); }, {}},
      {"MIV", [](const OrderRecord& o) { return o.MIV.str(); }, {One(au::Volumes), AdjustedKeys}},
      {"MAV", [](const OrderRecord& o) { return o.MAV.str(); }, {One(au::Volumes), AdjustedKeys}},
      {"DEV", [](const OrderRecord& o) { return o.DEV.str(); }, {One(au::DefaultVolumes)}},
      {"GCV", [](const OrderRecord& o) { return o.GCV.str(); }, {One(au::DefaultVolumes)}},
      {"ACA", [](const OrderRecord& o) { return o.ACA.str(); }, {One(au::Alert1), One(au::Alert2)}},
      {"ALT", [](const OrderRecord& o) { return o.ALT.str(); },
       {One(e::AlarmTime), One(au::AlarmTime1), One(au::AlarmTime2)}},
      {"AFB", [](const OrderRecord& o) { return o.AFB.str(); }, {One(au::Feedback1), One(au::Feedback2)}},
      {"GTE", [](const OrderRecord& o) { return o.GTE.str(); }, {One(g::GroupToneEntry), AdjustedKeys}},
  };
  return fields;
}

std::string YesNo(bool b) { return b ? "Y" : "N"; }

// A frequency as the channel line writes it, without the blanks that align it.
std::string Frequency(double mhz) {
  const std::string s = FrequencyText(mhz);
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? s : s.substr(first);
}

struct ChannelField {
  const char* name;
  std::string (*value)(const ChannelSlot&);
  Part part;
};

constexpr ChannelField ChannelFields[] = {
    {"CHF", [](const ChannelSlot& c) { return c.CHF.str(); }, Part::Number},
    {"TXF", [](const ChannelSlot& c) { return Frequency(c.TXF); }, Part::Transmit},
    {"RXF", [](const ChannelSlot& c) { return Frequency(c.RXF); }, Part::Receive},
    {"CGE", [](const ChannelSlot& c) { return c.CGE.str(); }, Part::Tones},
    {"CGD", [](const ChannelSlot& c) { return c.CGD.str(); }, Part::Tones},
    {"POW", [](const ChannelSlot& c) { return YesNo(c.POW); }, Part::Flags},
    {"PLG", [](const ChannelSlot& c) { return YesNo(c.PLG); }, Part::Flags},
    {"SPS", [](const ChannelSlot& c) { return std::string(1, static_cast<char>('0' + c.SPS)); }, Part::Flags},
};

// A personality field: its name (the line's key, with the sub-key where the file uses one
// sub-key on several lines), its value, and whether it also changes the telegram pages.
struct PersonalityField {
  const char* name;
  std::string (*value)(const SpsSlot&);
  bool codesTelegrams;
};

constexpr PersonalityField PersonalityFields[] = {
    {"ADI", [](const SpsSlot& p) { return p.ADI.str(); }, false},
    {"SDI", [](const SpsSlot& p) { return p.SDI.str(); }, false},
    {"PRI", [](const SpsSlot& p) { return p.PRI.str(); }, false},
    {"PRI BDT", [](const SpsSlot& p) { return p.PriBDT.str(); }, false},
    {"MAT", [](const SpsSlot& p) { return p.MAT.str(); }, false},
    {"MAC", [](const SpsSlot& p) { return p.MAC.str(); }, false},
    {"PTA", [](const SpsSlot& p) { return p.PTA.str(); }, false},
    {"PTA PLG", [](const SpsSlot& p) { return p.PtaPLG.str(); }, false},
    {"TKA", [](const SpsSlot& p) { return p.TKA.str(); }, false},
    {"TKA PLG", [](const SpsSlot& p) { return p.TkaPLG.str(); }, false},
    {"SKA", [](const SpsSlot& p) { return p.SKA.str(); }, false},
    {"SKA PLG", [](const SpsSlot& p) { return p.SkaPLG.str(); }, false},
    {"CCT", [](const SpsSlot& p) { return p.CCT.str(); }, false},
    {"TON", [](const SpsSlot& p) { return p.TON.str(); }, true},
    {"PRE", [](const SpsSlot& p) { return p.PRE.str(); }, true},
    {"DUR", [](const SpsSlot& p) { return p.DUR.str(); }, true},
    {"BAS", [](const SpsSlot& p) { return p.BAS.str(); }, true},
    {"PAU", [](const SpsSlot& p) { return p.PAU.str(); }, true},
    {"TON DTM", [](const SpsSlot& p) { return p.DtmMode.str(); }, false},
    {"GRP", [](const SpsSlot& p) { return p.GRP.str(); }, true},
    {"POS", [](const SpsSlot& p) { return p.POS.str(); }, true},
    {"GRP BDT", [](const SpsSlot& p) { return p.GrpBDT.str(); }, false},
    {"IDT", [](const SpsSlot& p) { return p.IDT.str(); }, false},
    {"ACT", [](const SpsSlot& p) { return p.ACT.str(); }, false},
    {"SIL", [](const SpsSlot& p) { return p.SIL.str(); }, false},
    {"REP", [](const SpsSlot& p) { return p.REP.str(); }, false},
    {"RTI", [](const SpsSlot& p) { return p.RTI.str(); }, false},
    {"ACE", [](const SpsSlot& p) { return p.ACE.str(); }, false},
};

std::pair<std::uint16_t, std::uint16_t> BlockRange(int j) {
  const std::uint16_t first = img::action::Block(j);
  return {first, static_cast<std::uint16_t>(first + img::action::BlockSize - 1)};
}

class Collector {
 public:
  explicit Collector(std::vector<FieldDifference>& out) : out_(out) {}
  // Adds a difference when the values differ.
  void field(std::string name, std::string a, std::string b, FieldPlace place) {
    if (a == b) return;
    out_.push_back({{std::move(name), std::move(a), std::move(b), {}}, std::move(place)});
  }

 private:
  std::vector<FieldDifference>& out_;
};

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
    for (const ChannelField& f : ChannelFields) {
      place.part = f.part;
      out.field(ChannelName(no) + " " + f.name, f.value(ca), f.value(cb), place);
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
  for (const PersonalityField& f : PersonalityFields) {
    Ranges bytes = {BlockRange(j)};
    if (f.codesTelegrams) bytes.insert(bytes.end(), {TelegramPage, ListPage});
    out.field(PersonalityName(j) + " " + f.name, f.value(pa), f.value(pb),
              {Kind::PersonalityField, j, Part::Number, std::move(bytes)});
  }
  for (int k = 0; k < TelegramCount; ++k) {
    const Telegram& ta = pa.Tel[static_cast<std::size_t>(k)];
    const Telegram& tb = pb.Tel[static_cast<std::size_t>(k)];
    // A telegram out of use is "N" in the file: one side only is said as a value left empty.
    out.field(PersonalityName(j) + " " + std::string(TelegramKeys[static_cast<std::size_t>(k)]),
              ta.InUse() ? TelegramText(ta) : "", tb.InUse() ? TelegramText(tb) : "",
              {Kind::Telegram, j, Part::Number, {TelegramPage, ListPage, BlockRange(j)}});
  }
}

}  // namespace

std::vector<FieldDifference> CompareOrderFields(const OrderRecord& a, const OrderRecord& b) {
  std::vector<FieldDifference> out;
  Collector c(out);
  for (const GeneralField& f : GeneralFields()) c.field(f.name, f.value(a), f.value(b), {Kind::General, 0, Part::Number, f.bytes});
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
