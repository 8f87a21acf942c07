#include "orderdata/OrderFile.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "text/Convert.h"
#include "platform/Files.h"

namespace fp {
namespace {

// ---- writing -------------------------------------------------------------------------------

std::string YesNo(bool b) { return b ? "Y" : "N"; }

}  // namespace

std::string TelegramText(const Telegram& t) {
  if (!t.InUse()) return "N";
  std::string s;
  for (const auto& d : t.Dig) {
    s += d.view();
    s += '.';
  }
  s += ",TON=" + t.TON.str() + ",PRE=" + t.PRE.str() + ",DUR=" + t.DUR.str();
  if (!t.HasFol1()) return s + ",FOL=N";
  s += ",FOL=" + t.Fol1.str() + ",PRE=" + t.Pre1.str() + ",DUR=" + t.Dur1.str();
  if (!t.HasFol2()) return s + ",FOL=N";
  return s + ",FOL=" + t.Fol2.str() + ",PRE=" + t.Pre2.str() + ",DUR=" + t.Dur2.str();
}

std::string ChannelLine(const ChannelSlot& c) {
  return "CHF=" + c.CHF.str() + ",TXF=" + FrequencyText(c.TXF) + ",RXF=" + FrequencyText(c.RXF) +
         ",CGE=" + c.CGE.str() + ",CGD=" + c.CGD.str() + ",POW=" + YesNo(c.POW) +
         ",PLG=" + YesNo(c.PLG) + ",SPS=" + static_cast<char>('0' + c.SPS);
}

namespace {

void PersonalityBlock(std::vector<std::string>& out, int j, const SpsSlot& p) {
  auto tel = [&](Tg::Key k) { return std::string(TelegramKeys[k]) + "=" + TelegramText(p.Tel[k]); };
  out.push_back("SPS=" + std::string(1, static_cast<char>('0' + j)));
  out.push_back("ADI=" + p.ADI.str());
  out.push_back("SDI=" + p.SDI.str());
  out.push_back("PRI=" + p.PRI.str() + ",BDT=" + p.PriBDT.str() + ",MAT=" + p.MAT.str() +
                ",MAC=" + p.MAC.str());
  out.push_back("PTA=" + p.PTA.str() + ",PLG=" + p.PtaPLG.str());
  out.push_back("TKA=" + p.TKA.str() + ",PLG=" + p.TkaPLG.str());
  out.push_back("SKA=" + p.SKA.str() + ",PLG=" + p.SkaPLG.str());
  out.push_back("CCT=" + p.CCT.str());
  out.push_back("TON=" + p.TON.str() + ",PRE=" + p.PRE.str() + ",DUR=" + p.DUR.str() +
                ",BAS=" + p.BAS.str() + ",PAU=" + p.PAU.str() + ",DTM=" + p.DtmMode.str());
  out.push_back("GRP=" + p.GRP.str() + ",POS=" + p.POS.str() + ",BDT=" + p.GrpBDT.str());
  for (Tg::Key k : {Tg::ENC, Tg::SNC, Tg::TNC, Tg::TOF}) out.push_back(tel(k));
  out.push_back(tel(Tg::TOE) + ",IDT=" + p.IDT.str());
  for (Tg::Key k : {Tg::AC1, Tg::AC2, Tg::AC3}) out.push_back(tel(k));
  out.push_back("ACT=" + p.ACT.str());
  for (Tg::Key k : {Tg::HUT, Tg::BYE, Tg::DTM, Tg::STF, Tg::TTF, Tg::FTF, Tg::DEC})
    out.push_back(tel(k));
  out.push_back(tel(Tg::PDE) + ",SIL=" + p.SIL.str());
  out.push_back(tel(Tg::CLD));
  out.push_back(tel(Tg::ADE) + ",REP=" + p.REP.str() + ",RTI=" + p.RTI.str() + ",ACE=" + p.ACE.str());
  for (Tg::Key k : {Tg::SDE, Tg::TDE, Tg::FDE}) out.push_back(tel(k));
}

// ---- reading -------------------------------------------------------------------------------

// The 54 keys, each followed by "="; a line's first three characters must first occur at the
// start of one of them.
constexpr std::string_view KeyTable =
    "Ord=Fnr=Prg=Typ=Opt=Cb =CNU=IOL=ODA=CDI=CGG=RPL=MIV=MAV=DEV=GCV=ACA=AFB=GTE=CHF=SPS=ADI="
    "SDI=PRI=PTA=TKA=SKA=CCT=TON=GRP=ENC=SNC=TNC=TOF=TOE=AC1=AC2=AC3=ACT=HUT=BYE=DTM=STF=TTF="
    "FTF=DEC=PDE=CLD=ADE=SDE=TDE=FDE=Txt=CBT=";
static_assert(KeyTable.size() == 216);

constexpr std::size_t KeyLength = 3;   // a line's key: its first three characters
constexpr std::size_t ValueStart = 4;  // its value: from the character after the "="

constexpr int K(std::string_view key) { return static_cast<int>(KeyTable.find(key) / 4); }
constexpr int FirstPersonalityKey = K("ADI");  // ADI .. FDE go to the current personality
constexpr int LastPersonalityKey = K("FDE");

// The text right after the first occurrence of subKey (",XXX="), or nothing.
std::optional<std::string_view> After(std::string_view text, std::string_view subKey) {
  std::size_t at = text.find(subKey);
  if (at == std::string_view::npos) return std::nullopt;
  return text.substr(at + subKey.size());
}

// A sub-field of len characters (fewer at the end of the line), or nothing when absent.
std::optional<std::string_view> Sub(std::string_view text, std::string_view subKey, std::size_t len) {
  auto rest = After(text, subKey);
  if (!rest) return std::nullopt;
  return rest->substr(0, len);
}

// Shortened at its first comma, trailing blanks removed.
std::string_view Cut(std::string_view s) {
  s = s.substr(0, s.find(','));
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// field := the sub-field, cut; a sub-field that is absent leaves the field.
template <std::size_t N>
void TakeCut(LString<N>& field, std::string_view text, std::string_view subKey, std::size_t len) {
  if (auto v = Sub(text, subKey, len)) field = Cut(*v);
}
// field := the sub-field as it stands; the empty text when the line ends right after its "="
// (the writer puts an empty field there, as an "ACE" entered as blanks). Absent, it leaves the
// field.
template <std::size_t N>
void TakeRaw(LString<N>& field, std::string_view text, std::string_view subKey, std::size_t len) {
  if (auto v = Sub(text, subKey, len)) field = *v;
}
// As TakeRaw, for a sub-field that the writer follows with another one on the same line (MAT,
// BAS): nothing after its "=" leaves the field, because an empty text, written back, would be
// followed by the comma of the next sub-field, which would then be read as the value.
template <std::size_t N>
void TakeRawInner(LString<N>& field, std::string_view text, std::string_view subKey, std::size_t len) {
  if (auto v = Sub(text, subKey, len); v && !v->empty()) field = *v;
}

// A telegram from its line; v is the text before the first comma.
void ReadTelegram(Telegram& t, std::string_view line, std::string_view v) {
  if (v.empty() || v[0] == 'N') {
    t.Dig[0] = "N";
    for (std::size_t k = 1; k < t.Dig.size(); ++k) t.Dig[k].clear();
    t.TON = "S";
    t.PRE = "S";
    t.DUR = "S";
    t.Fol1 = "N";
    return;
  }
  for (auto& d : t.Dig) {
    std::size_t dot = v.find('.');
    if (dot == std::string_view::npos) {
      d.clear();
      if (!v.empty()) v.remove_prefix(1);
    } else {
      d = v.substr(0, dot);
      v.remove_prefix(dot + 1);
    }
  }
  auto cutOr = [&](std::string_view subKey, std::size_t len, std::string_view none) {
    auto s = Sub(line, subKey, len);
    return s ? Cut(*s) : none;
  };
  t.TON = cutOr(",TON=", 3, "S");
  t.PRE = cutOr(",PRE=", 4, "S");
  t.DUR = cutOr(",DUR=", 4, "S");
  t.Fol1 = cutOr(",FOL=", 3, "N");
  if (!t.HasFol1()) return;
  std::string_view r = *After(line, ",FOL=");
  TakeCut(t.Pre1, r, ",PRE=", 4);
  TakeCut(t.Dur1, r, ",DUR=", 4);
  TakeCut(t.Fol2, r, ",FOL=", 3);
  if (t.Fol2 == "N") return;
  auto r2 = After(r, ",FOL=");
  if (!r2) return;
  TakeCut(t.Pre2, *r2, ",PRE=", 4);
  TakeCut(t.Dur2, *r2, ",DUR=", 4);
}

// For each option letter in turn: the option is the character after the letter, and the search
// goes on two characters after it. A letter not found counts as found just before the text.
void ReadOptions(OrderRecord& o, std::string_view v) {
  struct Opt {
    char letter;
    LString<1>& field;
  } opts[] = {{'A', o.OptA}, {'B', o.OptB}, {'C', o.OptC}, {'E', o.OptE}, {'G', o.OptG}, {'H', o.OptH}};
  for (Opt& op : opts) {
    std::size_t at = v.find(op.letter);
    std::size_t valueAt = at == std::string_view::npos ? 0 : at + 1;
    // A letter without a character after it leaves its option as it was.
    if (valueAt < v.size()) op.field = v.substr(valueAt, 1);
    v.remove_prefix(std::min(valueAt + 1, v.size()));
  }
}

// A name from an "Ord=" line may become the name of later files: only a plain file name.
bool PlainFileName(std::string_view name) {
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
         name != "." && name != "..";
}

}  // namespace

std::string FrequencyText(double mhz) {
  char buf[400];  // the longest double in fixed notation has 309 digits before the point
  int n = std::snprintf(buf, sizeof buf, "%10.6f", mhz);
  if (n < 0) return "  0.000000";
  return std::string(buf, std::min(static_cast<std::size_t>(n), sizeof buf - 1));
}

std::vector<std::string> OrderFileLines(const OrderRecord& o, std::string_view orderName) {
  std::vector<std::string> out;
  out.push_back("Txt=" + o.Txt.str());
  out.push_back("Ord=" + std::string(orderName));
  out.push_back("Fnr=" + o.Fnr.str());
  out.push_back("Prg=RZN6000:WJ_" + std::string(OrderFileRevision));
  out.push_back("Typ=" + o.TYP.str());
  out.push_back("Opt=A" + o.OptA.str() + " B" + o.OptB.str() + " C" + o.OptC.str() + " E" +
                o.OptE.str() + " G" + o.OptG.str() + " H" + o.OptH.str());
  out.push_back("Cb =" + o.CB.str());
  out.push_back("CBT=" + o.CBT.str());
  out.push_back("CNU=" + o.CNU.str());
  out.push_back("IOL=" + o.IOL.str());
  out.push_back("ODA=" + o.ODA.str() + ",TIO=" + o.TIO.str());
  out.push_back("CDI=" + o.CDI.str());
  out.push_back("CGG=" + o.CGG.str());
  out.push_back("RPL=" + o.RPL.str());
  out.push_back("MIV=" + o.MIV.str());
  out.push_back("MAV=" + o.MAV.str());
  out.push_back("DEV=" + o.DEV.str());
  out.push_back("GCV=" + o.GCV.str());
  out.push_back("ACA=" + o.ACA.str() + ",ALT=" + o.ALT.str());
  out.push_back("AFB=" + o.AFB.str());
  out.push_back("GTE=" + o.GTE.str());
  for (const ChannelSlot& c : o.Channels)
    if (c.InUse()) out.push_back(ChannelLine(c));
  for (int j = 0; j < SpsCount; ++j) {
    const SpsSlot& p = o.Sps[static_cast<std::size_t>(j)];
    if (p.SPS != "N") PersonalityBlock(out, j, p);
  }
  out.push_back("END=***");
  return out;
}

std::string OrderFileText(const OrderRecord& order, std::string_view orderName) {
  return plat::JoinLinesCrLf(OrderFileLines(order, orderName));
}

void OrderFileReader::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t nl = bytes.find('\n');
    std::string_view part = bytes.substr(0, nl);
    std::size_t room = buf_.size() - len_;
    std::size_t take = std::min(room, part.size());
    std::copy_n(part.data(), take, buf_.data() + len_);
    len_ += take;
    if (take < part.size()) overlong_ = true;
    pending_ = true;
    if (nl == std::string_view::npos) return;
    EndLine();
    bytes.remove_prefix(nl + 1);
  }
}

void OrderFileReader::Finish() {
  if (pending_) EndLine();
  if (int type = CbTypeFromCbt(o_.CBT.view())) o_.CbType = type;
}

void OrderFileReader::EndLine() {
  std::size_t n = len_;
  if (!overlong_ && n > 0 && buf_[n - 1] == '\r') --n;
  n = std::min(n, MaxLine);
  ++line_;
  ApplyLine(std::string_view(buf_.data(), n));
  len_ = 0;
  overlong_ = false;
  pending_ = false;
}

void OrderFileReader::CountValuErr(std::string_view field, int channel) {
  ++valuErrors_;
  if (valuErrPlaces_.size() >= MaxValuErrPlaces) return;
  OrderValuErr at{line_, channel, "", std::string(field)};
  if (channel > 0) at.chf = o_.Channel(channel).CHF.str();
  valuErrPlaces_.push_back(std::move(at));
}

double OrderFileReader::Number(std::string_view text, std::string_view field, int channel) {
  double value = 0;
  if (ValuErrConvert(text, value) && std::isfinite(value)) return value;
  CountValuErr(field, channel);
  return 0;
}

// A frequency must be a number whose written form reads back from the ten characters that are
// read: its whole part within them (an exponent can bring in any size), and not of nine digits
// (eight after a minus), whose point would end the ten characters with no decimal after it
// ("802000000."), and not a negative number of one digit before the point, which the width of
// ten puts behind a blank that reads as "0" (" -5.000000" reads as "0-5.000000"). From 0 to
// 9 x 10^7 it always does: the ten characters keep a decimal even when the rounding to six
// decimals adds a digit, so the text need not be made.
constexpr double SurelyReadBackBelow = 9e7;
constexpr double SurelyReadBackFrom = 0;

double OrderFileReader::Frequency(std::string_view text, std::string_view field, int channel) {
  double mhz = Number(text, field, channel) + FrequencyOffset;
  double back = 0;
  const bool surely = mhz >= SurelyReadBackFrom && mhz < SurelyReadBackBelow;
  if (!surely && (!(mhz > -1e9 && mhz < 1e10) || !ValuErrConvert(FrequencyText(mhz).substr(0, 10), back))) {
    CountValuErr(field, channel);
    mhz = FrequencyOffset;
  }
  return mhz;
}

void OrderFileReader::ApplyLine(std::string_view line) {
  // A line is known by its first three characters; a bare key ("ENC", "Cb ") has an empty
  // value, which takes a telegram out of use or empties a field.
  if (line.size() < KeyLength) return;
  std::size_t pos = KeyTable.find(line.substr(0, KeyLength));
  if (pos == std::string_view::npos || pos % 4 != 0) return;
  const int key = static_cast<int>(pos / 4);
  ++recognised_;

  const std::string_view rest = line.size() > ValueStart ? line.substr(ValueStart) : std::string_view();
  std::size_t comma = line.find(',');
  std::string_view v = comma == std::string_view::npos ? rest
                       : comma < ValueStart            ? std::string_view()
                                                       : line.substr(ValueStart, comma - ValueStart);
  if (key >= FirstPersonalityKey && key <= LastPersonalityKey) {
    if (sps_ < 0) return;
    ApplyPersonalityLine(key, line, v);
    return;
  }
  switch (key) {
    case K("Ord"):
      if (PlainFileName(v)) {
        name_ = v;
        hasName_ = true;
      }
      break;
    case K("Prg"): break;
    case K("Fnr"): o_.Fnr = v; break;
    case K("Typ"): o_.TYP = v; break;
    case K("Opt"): ReadOptions(o_, v); break;
    case K("Cb "): o_.CB = v; break;
    case K("CBT"): o_.CBT = v; break;
    case K("CNU"): o_.CNU = v; break;
    case K("IOL"): o_.IOL = v; break;
    case K("ODA"):
      o_.ODA = v;
      TakeRaw(o_.TIO, line, ",TIO=", 4);
      break;
    case K("CDI"): o_.CDI = v; break;
    case K("CGG"): o_.CGG = v; break;
    case K("RPL"): o_.RPL = v; break;
    case K("MIV"): o_.MIV = v; break;
    case K("MAV"): o_.MAV = v; break;
    case K("DEV"): o_.DEV = v; break;
    case K("GCV"): o_.GCV = v; break;
    case K("ACA"):
      o_.ACA = v;
      TakeRaw(o_.ALT, line, ",ALT=", 4);
      break;
    case K("AFB"): o_.AFB = v; break;
    case K("GTE"): o_.GTE = v; break;
    case K("Txt"): o_.Txt = rest; break;
    case K("CHF"): ApplyChannel(line, v); break;
    case K("SPS"): {
      double p = std::round(Number(v, "SPS"));
      if (p >= 0 && p < SpsCount) {
        sps_ = static_cast<int>(p);
        o_.Sps[static_cast<std::size_t>(sps_)].SPS = "Y";
      } else {
        sps_ = -1;  // no personality: its lines are skipped up to the next good "SPS="
      }
      break;
    }
    default: break;
  }
}

void OrderFileReader::ApplyChannel(std::string_view line, std::string_view v) {
  // A slot marked "N" would end the channels there for every user of the order and leave the
  // later ones unreachable: such a line fills no slot.
  if (v == "N") return;
  ChannelSlot& c = o_.Channel(channel_);
  c.CHF = v;
  // A frequency that the line lacks is 0, as after the defaults, also in a slot 99 that an
  // earlier line filled.
  auto f = Sub(line, ",TXF=", 10);
  c.TXF = f ? Frequency(Cut(*f), "TXF", channel_) : 0;
  f = Sub(line, ",RXF=", 10);
  c.RXF = f ? Frequency(Cut(*f), "RXF", channel_) : 0;
  auto guard = [&](std::string_view subKey) {
    auto s = Sub(line, subKey, 6);
    return s ? Cut(*s) : std::string_view("N");
  };
  c.CGE = guard(",CGE=");
  c.CGD = guard(",CGD=");
  auto flag = [&](std::string_view subKey) {
    auto s = Sub(line, subKey, 1);
    return s && *s == "Y";
  };
  c.POW = flag(",POW=");
  c.PLG = flag(",PLG=");
  auto sps = Sub(line, ",SPS=", 1);
  c.SPS = sps ? static_cast<int>(std::round(Number(*sps, "SPS", channel_))) : 0;
  if (channel_ < ChannelCount) ++channel_;
}

void OrderFileReader::ApplyPersonalityLine(int key, std::string_view line, std::string_view v) {
  SpsSlot& p = o_.Sps[static_cast<std::size_t>(sps_)];
  switch (key) {
    case K("ADI"): p.ADI = v; return;
    case K("SDI"): p.SDI = v; return;
    case K("PRI"):
      p.PRI = v;
      TakeCut(p.PriBDT, line, ",BDT=", 3);
      TakeRawInner(p.MAT, line, ",MAT=", 1);
      TakeRaw(p.MAC, line, ",MAC=", 1);
      return;
    case K("PTA"):
      p.PTA = v;
      TakeRaw(p.PtaPLG, line, ",PLG=", 1);
      return;
    case K("TKA"):
      p.TKA = v;
      TakeRaw(p.TkaPLG, line, ",PLG=", 1);
      return;
    case K("SKA"):
      p.SKA = v;
      TakeRaw(p.SkaPLG, line, ",PLG=", 1);
      return;
    case K("CCT"): p.CCT = v; return;
    case K("TON"):
      p.TON = v;
      TakeCut(p.PRE, line, ",PRE=", 4);
      TakeCut(p.DUR, line, ",DUR=", 4);
      TakeRawInner(p.BAS, line, ",BAS=", 1);
      TakeCut(p.PAU, line, ",PAU=", 2);
      TakeRaw(p.DtmMode, line, ",DTM=", 1);
      return;
    case K("GRP"):
      p.GRP = v;
      TakeCut(p.POS, line, ",POS=", 8);
      TakeRaw(p.GrpBDT, line, ",BDT=", 3);
      return;
    case K("ACT"): p.ACT = v; return;
    default: break;
  }
  // The telegram keys.
  std::string_view name = KeyTable.substr(static_cast<std::size_t>(key) * 4, 3);
  for (std::size_t k = 0; k < TelegramKeys.size(); ++k)
    if (TelegramKeys[k] == name) ReadTelegram(p.Tel[k], line, v);
  if (key == K("TOE")) TakeRaw(p.IDT, line, ",IDT=", 3);
  if (key == K("PDE")) TakeRaw(p.SIL, line, ",SIL=", 1);
  if (key == K("ADE")) {
    TakeCut(p.REP, line, ",REP=", 2);
    TakeCut(p.RTI, line, ",RTI=", 4);
    TakeRaw(p.ACE, line, ",ACE=", 6);
  }
}

OrderFileRead ReadOrderText(std::string_view bytes, OrderRecord& order) {
  OrderFileReader reader(order);
  reader.Feed(bytes);
  reader.Finish();
  return {reader.HasOrderName(), reader.OrderName(), reader.ValuErrors(), reader.RecognisedLines()};
}

OrderFileStatus FeedOrderFile(const std::string& path, OrderFileReader& reader) {
  auto found = plat::FindFile(path);
  if (!found) return OrderFileStatus::NotOpened;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(found->c_str(), "rb"), &std::fclose);
  if (!f) return OrderFileStatus::NotOpened;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) reader.Feed(std::string_view(buf, n));
  const bool failed = std::ferror(f.get()) != 0;
  reader.Finish();
  return failed ? OrderFileStatus::ReadInPart : OrderFileStatus::Read;
}

}  // namespace fp
