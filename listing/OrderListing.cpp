// The order listing: the general part, the channel table and each personality in use with its
// telegrams.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "listing/Listing.h"

namespace fp {
namespace {

constexpr int ScreenChannelsPerPage = 18;
constexpr std::size_t ChannelRuleWidth = 65;
constexpr std::size_t DigitCellWidth = 4;

// One number, formatted as printf does (an int or a double).
template <class Number>
std::string Fmt(const char* f, Number v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

std::string Str(std::string_view v) { return std::string(v); }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

void PadTo(std::string& line, std::size_t n) {
  if (line.size() < n) line.append(n - line.size(), ' ');
}

// A listing line made of the fields of a table listed on it, each after its prefix, in their
// order on the line.
template <class Record, std::size_t N>
std::string ListedLine(const Record& r, const Field<Record> (&rows)[N], int line) {
  std::vector<const Field<Record>*> fields;
  for (const Field<Record>& f : rows)
    if (f.listing.line == line) fields.push_back(&f);
  std::sort(fields.begin(), fields.end(),
            [](const Field<Record>* a, const Field<Record>* b) { return a->listing.at < b->listing.at; });
  std::string text;
  for (const Field<Record>* f : fields) (text += f->listing.prefix) += f->text.get(r);
  return text;
}

// The listing lines of the fields: three of the general part; of a personality five at its head
// and four after telegrams.
constexpr int GeneralListingLines = 3;
constexpr int PersonalityHeadLines = 5;
constexpr int IdtLine = 6, ActLine = 7, SilLine = 8, AdeLine = 9;

struct OrderLister {
  const OrderRecord& o;
  const ProductionData& d;
  bool screen;
  ListingWriter out;

  void ScreenPause() {
    if (screen) out.pause();
  }
  void Telegram(std::string_view label, const fp::Telegram& t);
  void Telegrams(const SpsSlot& p, std::initializer_list<Tg::Key> keys);
  void General();
  void ChannelTable();
  void Personality(int j, const SpsSlot& p);
};

void OrderLister::Telegram(std::string_view label, const fp::Telegram& t) {
  if (t.Dig[0] == "N") {
    out.line(Str(label) + "= N");
    return;
  }
  std::string line = Str(label) + "=";
  for (const auto& dig : t.Dig) {
    std::string cell(dig.view());
    PadTo(cell, DigitCellWidth);
    line += cell;
  }
  out.line(line);
  if (t.Fol1 != "N") {
    out.line(" ,Fol1=" + t.Fol1.str() + "  ,Pre1=" + t.Pre1.str() + "  ,Dur1=" + t.Dur1.str());
    if (t.Fol2 != "N") out.line(" ,Fol2=" + t.Fol2.str() + "  ,Pre2=" + t.Pre2.str() + "  ,Dur2=" + t.Dur2.str());
  }
}

void OrderLister::Telegrams(const SpsSlot& p, std::initializer_list<Tg::Key> keys) {
  for (Tg::Key k : keys) Telegram(Str(TelegramKeys[k]) + ":", p.Tel[k]);
}

// A channel of the table: its fields in their columns, the technical number after the channel
// number, and the tone codes of CGE and CGD when the calculation has set both.
std::string ChannelLine(const ChannelSlot& c) {
  std::string line;
  for (const ChannelField& f : ChannelFields) {
    line += f.listing.prefix;
    std::string cell = SlotText(f, c);
    PadTo(cell, f.listing.width);
    line += cell;
    if (&f == &ChannelFields[0]) line += "  " + Fmt("%2d", c.TNo);
  }
  char e = c.CgeMark.empty() ? ' ' : c.CgeMark[0];
  char g = c.CgdMark.empty() ? ' ' : c.CgdMark[0];
  if (IsHexDigit(e) && IsHexDigit(g)) line += std::string(1, e) + "   " + std::string(1, g);
  return line;
}

void OrderLister::General() {
  out.line("*** Listing of Orderdata ***");
  out.line("");
  if (!screen)
    out.line("Date : " + std::to_string(d.TodayYear) + " / " + std::to_string(d.TodayMonth) + " / " +
             std::to_string(d.TodayDay));
  out.line("");
  std::string_view txt = o.Txt.view();
  for (std::size_t from = 0; from < txt.size(); from += ListingWidth) out.line(txt.substr(from, ListingWidth));
  out.line("");
  for (int line = 1; line <= GeneralListingLines; ++line) out.line(ListedLine(o, OrderFields, line));
  out.line("");
  out.pause();
}

void OrderLister::ChannelTable() {
  out.line("Chf TNo TX-Frequen. RX-Frequen. CGEfrq CGDfrq Pow Plg SPS CGE/CGD");
  out.line(std::string(ChannelRuleWidth, '-'));
  int listed = 0;
  for (int no = 1; no <= ChannelCount && o.Channel(no).InUse(); ++no) {
    out.line(ChannelLine(o.Channel(no)));
    listed = no;
    if (no % ScreenChannelsPerPage == 0) ScreenPause();
  }
  if (listed == ChannelCount) out.line("");
  out.pause();
}

void OrderLister::Personality(int j, const SpsSlot& p) {
  out.line("*** SPS=" + std::to_string(j) + " ***");
  for (int line = 1; line <= PersonalityHeadLines; ++line) out.line(ListedLine(p, SpsFields, line));
  ScreenPause();
  Telegrams(p, {Tg::ENC, Tg::SNC, Tg::TNC, Tg::TOF, Tg::TOE});
  out.line(ListedLine(p, SpsFields, IdtLine));
  Telegrams(p, {Tg::AC1, Tg::AC2, Tg::AC3});
  out.line(ListedLine(p, SpsFields, ActLine));
  Telegrams(p, {Tg::HUT, Tg::BYE, Tg::DTM, Tg::STF, Tg::TTF, Tg::FTF});
  out.pause();
  Telegrams(p, {Tg::DEC, Tg::PDE});
  out.line(ListedLine(p, SpsFields, SilLine));
  Telegrams(p, {Tg::CLD, Tg::ADE});
  out.line(ListedLine(p, SpsFields, AdeLine));
  Telegrams(p, {Tg::SDE, Tg::TDE, Tg::FDE});
}

}  // namespace

Listing OrderListing(const OrderRecord& order, const ProductionData& prod, ListingMedium medium) {
  OrderLister l{order, prod, medium == ListingMedium::Screen, {}};
  l.General();
  l.ChannelTable();
  for (int j = 0; j < SpsCount; ++j)
    if (order.Sps[j].InUse()) l.Personality(j, order.Sps[j]);
  if (l.screen) l.out.line("");
  l.out.pause();
  return l.out.take();
}

}  // namespace fp
