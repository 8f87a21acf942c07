#include "orderdata/OrderFile.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "text/Convert.h"
#include "platform/Files.h"

namespace fp {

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
  std::string line;
  for (const ChannelField& f : ChannelFields) {
    if (!line.empty()) line += ',';
    line += std::string(f.name) + "=" + SlotText(f, c);
  }
  return line;
}

namespace {

// The key of a telegram row's telegram, as its index.
std::size_t TelegramIndex(std::string_view key) {
  for (std::size_t k = 0; k < TelegramKeys.size(); ++k)
    if (TelegramKeys[k] == key) return k;
  return TelegramKeys.size();
}

constexpr std::string_view OptionsKey = "Opt";  // the line of the options' rows

// The lines of a table's rows. `special` gives the value of a line that is no field (FileOnly)
// or a telegram's.
template <class Record, std::size_t N, class Special>
void WriteRows(std::vector<std::string>& out, const Field<Record> (&rows)[N], const Record& r, Special special) {
  FileForm before = FileForm::Line;
  for (const Field<Record>& f : rows) {
    const std::string key(f.key);
    switch (f.form) {
      case FileForm::FileOnly:
      case FileForm::Telegram: out.push_back(key + "=" + special(f)); break;
      case FileForm::Opening: break;  // written by the block's writer
      case FileForm::Line:
      case FileForm::Comment: out.push_back(key + "=" + std::string(f.text.get(r))); break;
      case FileForm::Sub:
      case FileForm::SubCut: out.back() += "," + key + "=" + std::string(f.text.get(r)); break;
      case FileForm::Option:
        if (before == FileForm::Option) out.back() += ' ';
        else out.push_back(std::string(OptionsKey) + "=");
        out.back() += key + std::string(f.text.get(r));
        break;
    }
    before = f.form;
  }
}

// The lines of personality j: its opening line with its number, then its rows.
void PersonalityBlock(std::vector<std::string>& out, int j, const SpsSlot& p) {
  out.push_back(std::string(SpsInUse.key) + "=" + std::to_string(j));
  WriteRows(out, SpsFields, p, [&](const SpsField& f) { return TelegramText(p.Tel[TelegramIndex(f.key)]); });
}

// ---- reading -------------------------------------------------------------------------------

// The lines of the general part are those of OrderFields, the lines of a personality its opening
// line (SpsInUse) and those of SpsFields, a channel line the fields of ChannelFields.
constexpr std::string_view ChannelKey = ChannelFields[0].name;

constexpr std::size_t KeyLength = 3;   // a line's key: its first three characters
constexpr std::size_t ValueStart = 4;  // its value: from the character after the "="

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

// For each option letter in turn (the option rows from `first` on): the option is the character
// after the letter, and the search goes on two characters after it. A letter not found counts
// as found just before the text. An empty option is written as its letter alone: followed by
// the blank and the next letter, or ending the line when it is the last; a letter that ends the
// line before the last option (a line cut short) leaves its option as it was.
template <class Record, std::size_t N>
void ReadOptions(Record& o, const Field<Record> (&rows)[N], std::size_t first, std::string_view v) {
  for (std::size_t r = first; r < N && rows[r].form == FileForm::Option; ++r) {
    const Field<Record>& f = rows[r];
    std::size_t at = v.find(f.key[0]);
    if (at == std::string_view::npos) {
      if (!v.empty()) f.text.set(o, v.substr(0, 1));
      v.remove_prefix(std::min<std::size_t>(1, v.size()));
      continue;
    }
    const std::string_view after = v.substr(at + 1);
    const bool nextOption = r + 1 < N && rows[r + 1].form == FileForm::Option;
    if (after.empty() && nextOption) {
      v = after;
      continue;
    }
    if (after.empty() || (after[0] == ' ' && nextOption && after.substr(1, 1) == rows[r + 1].key)) {
      f.text.set(o, "");
      v.remove_prefix(at + 1);
      continue;
    }
    f.text.set(o, after.substr(0, 1));
    v.remove_prefix(std::min(at + 2, v.size()));
  }
}

// The sub-fields that follow the row `row` on its line.
template <class Record, std::size_t N>
void ReadSubFields(Record& o, const Field<Record> (&rows)[N], std::size_t row, std::string_view line) {
  for (std::size_t r = row + 1; r < N && IsSubField(rows[r].form); ++r) {
    const Field<Record>& f = rows[r];
    auto rest = After(line, "," + std::string(f.key) + "=");
    if (!rest) continue;
    if (f.form == FileForm::SubCut) {
      f.text.set(o, Cut(rest->substr(0, f.text.length)));
      continue;
    }
    // Sub: the characters as they stand, up to the key of a sub-field that follows it on the
    // line: an empty field is written "MAT=,MAC=Y" and is read back empty, not as ",".
    std::string_view v = *rest;
    for (std::size_t next = r + 1; next < N && IsSubField(rows[next].form); ++next)
      v = v.substr(0, v.find("," + std::string(rows[next].key) + "="));
    f.text.set(o, v.substr(0, f.text.length));
  }
}

// The fields of the line of row `row` (a field line, the comment, the options; or the sub-fields
// of a line that is no field). rest: all after the key's "=", v: that up to the line's first comma.
template <class Record, std::size_t N>
void ReadRow(Record& r, const Field<Record> (&rows)[N], std::size_t row, std::string_view line,
             std::string_view rest, std::string_view v) {
  const Field<Record>& f = rows[row];
  switch (f.form) {
    case FileForm::Comment: f.text.set(r, rest); return;
    case FileForm::Option: ReadOptions(r, rows, row, v); return;
    case FileForm::Line: f.text.set(r, v); break;
    case FileForm::FileOnly:
    case FileForm::Telegram:
    case FileForm::Opening:
    case FileForm::Sub:
    case FileForm::SubCut: break;
  }
  ReadSubFields(r, rows, row, line);
}

// The row of a table whose line has this key (the options' rows: OptionsKey), or the table's end.
template <class Record, std::size_t N>
std::size_t LineRow(const Field<Record> (&rows)[N], std::string_view key) {
  for (std::size_t r = 0; r < N; ++r) {
    const Field<Record>& f = rows[r];
    if (f.form == FileForm::Option ? key == OptionsKey : !IsSubField(f.form) && f.key == key) return r;
  }
  return N;
}

// The characters of a channel field that the reader takes after its key: a text as many as it
// holds, a frequency ten, a flag and a personality one.
std::size_t SlotFileLength(const ChannelField& f) {
  switch (f.value) {
    case SlotValue::Text: return f.access.text.length;
    case SlotValue::Frequency: return 10;
    case SlotValue::Flag:
    case SlotValue::Personality: return 1;
  }
  return 0;
}

// A name from an "Ord=" line may become the name of later files: only a plain file name.
bool PlainFileName(std::string_view name) {
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
         name != "." && name != "..";
}

}  // namespace

std::vector<std::string> OrderFileLines(const OrderRecord& o, std::string_view orderName) {
  std::vector<std::string> out;
  WriteRows(out, OrderFields, o, [&](const OrderField& f) {
    return f.key == "Ord" ? std::string(orderName) : "RZN6000:WJ_" + std::string(OrderFileRevision);
  });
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
  const std::string_view key = line.substr(0, KeyLength);
  const std::size_t general = LineRow(OrderFields, key);
  const std::size_t personal = LineRow(SpsFields, key);
  const bool opening = key == SpsInUse.key;
  if (general == std::size(OrderFields) && personal == std::size(SpsFields) && key != ChannelKey && !opening)
    return;
  ++recognised_;

  const std::string_view rest = line.size() > ValueStart ? line.substr(ValueStart) : std::string_view();
  std::size_t comma = line.find(',');
  std::string_view v = comma == std::string_view::npos ? rest
                       : comma < ValueStart            ? std::string_view()
                                                       : line.substr(ValueStart, comma - ValueStart);
  if (general < std::size(OrderFields)) {
    ApplyGeneralLine(general, line, rest, v);
  } else if (opening) {
    double p = std::round(Number(v, SpsInUse.name));
    if (p >= 0 && p < SpsCount) {
      sps_ = static_cast<int>(p);
      SpsInUse.text.set(o_.Sps[static_cast<std::size_t>(sps_)], "Y");
    } else {
      sps_ = -1;  // no personality: its lines are skipped up to the next good opening line
    }
  } else if (personal < std::size(SpsFields)) {
    // The lines of a personality go to the one of the last good opening line.
    if (sps_ < 0) return;
    SpsSlot& p = o_.Sps[static_cast<std::size_t>(sps_)];
    const SpsField& f = SpsFields[personal];
    if (f.form == FileForm::Telegram) ReadTelegram(p.Tel[TelegramIndex(f.key)], line, v);
    ReadRow(p, SpsFields, personal, line, rest, v);
  } else {
    ApplyChannel(line, v);
  }
}

void OrderFileReader::ApplyGeneralLine(std::size_t row, std::string_view line, std::string_view rest,
                                       std::string_view v) {
  const OrderField& f = OrderFields[row];
  if (f.form == FileForm::FileOnly) {
    if (f.key == "Ord" && PlainFileName(v)) {
      name_ = v;
      hasName_ = true;
    }
    return;
  }
  ReadRow(o_, OrderFields, row, line, rest, v);
}

void OrderFileReader::ApplyChannel(std::string_view line, std::string_view v) {
  // A slot marked "N" would end the channels there for every user of the order and leave the
  // later ones unreachable: such a line fills no slot.
  if (v == "N") return;
  ChannelSlot& c = o_.Channel(channel_);
  // The first field is the line's value; a field that the line lacks takes its default (a
  // frequency 0, also in a slot 99 that an earlier line filled).
  for (const ChannelField& f : ChannelFields) {
    const bool first = &f == &ChannelFields[0];
    const std::optional<std::string_view> text =
        first ? v : Sub(line, "," + std::string(f.name) + "=", SlotFileLength(f));
    if (!text) {
      SetSlotText(f, c, f.deflt);
      continue;
    }
    const SlotAccess& a = f.access;
    switch (f.value) {
      case SlotValue::Text: a.text.set(c, first ? *text : Cut(*text)); break;
      case SlotValue::Frequency: c.*a.frequency = Frequency(Cut(*text), f.name, channel_); break;
      case SlotValue::Flag: c.*a.flag = *text == "Y"; break;
      case SlotValue::Personality:
        c.*a.number = static_cast<int>(std::round(Number(*text, f.name, channel_)));
        break;
    }
  }
  if (channel_ < ChannelCount) ++channel_;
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
