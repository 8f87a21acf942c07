// The listings of the order and of the PROM image, on LPT1 or on the screen.
//
// Every line goes through ListLine. On the screen the listing scrolls and stops at fixed
// points with "Continue?   (Yes/Menu)"; "M" there ends the whole listing operation. On the
// printer it runs through; a printer that fails ends the listing with its message.
#include "order/Listings.h"

#include <cstdio>
#include <string>

#include "image/PromImage.h"

namespace fp {
namespace {

constexpr std::size_t ListWidth = 80;

struct Lister {
  explicit Lister(FieldPrg& state) : s(state) {}
  FieldPrg& s;
  bool toPrinter = false;
  std::unique_ptr<plat::Printer> ownPrinter;  // opened for one listing of the dialogue
  plat::Printer* printer = nullptr;
  bool printerFailed = false;
  bool askOnFailure = true;

  Inputs& in() { return s.in; }

  // One line, cut to 80 characters, to the printer or the screen.
  void ListLine(std::string_view text) {
    text = text.substr(0, std::min(text.size(), ListWidth));
    if (toPrinter)
      PrintLine(text);
    else
      ScreenLine(text);
  }

  void PrintLine(std::string_view text) {
    if (printerFailed || !printer) return;
    if (!printer->line(text)) PrinterFailed();
  }

  void ScreenLine(std::string_view text) {
    plat::Screen& scr = in().screen();
    scr.write(text);
    // A full row has already moved the cursor to the next row.
    if (text.empty() || text.size() % ListWidth != 0) scr.write("\r\n");
  }

  void PrinterFailed() {
    printerFailed = true;
    if (!askOnFailure) return;
    std::string msg = "- printer: " + (printer ? printer->error() : std::string("not available")) + " -";
    in().AskKey(msg.substr(0, 78));
  }

  // A blank line and, on the screen, the question. False when the listing is to end.
  bool ListPause() {
    ListLine(" ");
    if (!toPrinter) in().AskKey("Continue?   (Yes/Menu)");
    return in().AnswerKey != 'M' && !printerFailed;
  }

  bool Begin() {
    in().ClrScr();
    if (!toPrinter) return true;
    printerFailed = false;
    ownPrinter = s.openPrinter();
    printer = ownPrinter.get();
    return printer != nullptr;
  }
  void End() {
    if (toPrinter && printer && !printerFailed && !printer->finish()) PrinterFailed();
    printer = nullptr;
    ownPrinter.reset();
  }

  void ListTelegram(std::string_view label, const Telegram& t);
  bool OrderListing();
  bool ChannelTable();
  bool Personality(int j, const SpsSlot& p);
  void DumpSection(std::string_view title, std::size_t start, std::size_t length);
  bool PromListing();
};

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

void Lister::ListTelegram(std::string_view label, const Telegram& t) {
  if (t.Dig[0] == "N") {
    ListLine(Str(label) + "= N");
    return;
  }
  std::string line = Str(label) + "=";
  for (const auto& d : t.Dig) {
    std::string cell(d.view());
    PadTo(cell, 4);
    line += cell;
  }
  ListLine(line);
  if (t.Fol1 != "N") {
    ListLine(" ,Fol1=" + t.Fol1.str() + "  ,Pre1=" + t.Pre1.str() + "  ,Dur1=" + t.Dur1.str());
    if (t.Fol2 != "N") ListLine(" ,Fol2=" + t.Fol2.str() + "  ,Pre2=" + t.Pre2.str() + "  ,Dur2=" + t.Dur2.str());
  }
}

std::string ChannelLine(const ChannelSlot& c) {
  std::string line = c.CHF.str();
  if (line.size() == 1) line += ' ';
  line += "  " + Fmt("%2d", c.TNo) + "  " + Fmt("%10.6f", c.TXF) + "  " + Fmt("%10.6f", c.RXF) + "  ";
  line += c.CGE.str();
  PadTo(line, 39);
  line += c.CGD.str();
  PadTo(line, 46);
  line += c.POW ? "Y   " : "N   ";
  line += c.PLG ? "Y   " : "N   ";
  line += Fmt("%d", c.SPS) + "   ";
  char e = c.CgeMark.empty() ? ' ' : c.CgeMark[0];
  char d = c.CgdMark.empty() ? ' ' : c.CgdMark[0];
  if (IsHexDigit(e) && IsHexDigit(d)) line += std::string(1, e) + "   " + std::string(1, d);
  return line;
}

bool Lister::ChannelTable() {
  const OrderRecord& o = s.order;
  ListLine("Chf TNo TX-Frequen. RX-Frequen. CGEfrq CGDfrq Pow Plg SPS CGE/CGD");
  ListLine(std::string(65, '-'));
  int listed = 0;
  for (int no = 1; no <= ChannelCount && o.Channel(no).InUse(); ++no) {
    ListLine(ChannelLine(o.Channel(no)));
    listed = no;
    if (!toPrinter && no % 18 == 0 && !ListPause()) return false;
  }
  if (listed == ChannelCount) ListLine("");
  return ListPause();
}

bool Lister::Personality(int j, const SpsSlot& p) {
  const auto& T = p.Tel;
  ListLine("*** SPS=" + std::to_string(j) + " ***");
  ListLine("ADI:" + p.ADI.str() + "  SDI:" + p.SDI.str());
  ListLine("PRI:" + p.PRI.str() + " ,BDT:" + p.PriBDT.str() + " " + ",MAT:" + p.MAT.str() + " ,MAC:" + p.MAC.str());
  ListLine("PTA:" + p.PTA.str() + " ,PLG:" + p.PtaPLG.str() + "   " + "TKA:" + p.TKA.str() + " ,PLG:" +
           p.TkaPLG.str() + "   " + "SKA:" + p.SKA.str() + " ,PLG:" + p.SkaPLG.str() + "   CCT:" + p.CCT.str());
  ListLine("TON:" + p.TON.str() + " ,PRE:" + p.PRE.str() + " " + ",DUR:" + p.DUR.str() + " ,BAS:" + p.BAS.str() +
           " " + ",PAU:" + p.PAU.str() + " ,DTM:" + p.DtmMode.str());
  ListLine("GRP:" + p.GRP.str() + " ,POS:" + p.POS.str() + " ,BDT:" + p.GrpBDT.str());
  if (!toPrinter && !ListPause()) return false;
  auto list = [&](std::initializer_list<Tg::Key> keys) {
    for (Tg::Key k : keys) ListTelegram(Str(TelegramKeys[k]) + ":", T[k]);
  };
  list({Tg::ENC, Tg::SNC, Tg::TNC, Tg::TOF, Tg::TOE});
  ListLine(" ,IDT:" + p.IDT.str());
  list({Tg::AC1, Tg::AC2, Tg::AC3});
  ListLine("ACT:" + p.ACT.str());
  list({Tg::HUT, Tg::BYE, Tg::DTM, Tg::STF, Tg::TTF, Tg::FTF});
  if (!ListPause()) return false;
  list({Tg::DEC, Tg::PDE});
  ListLine(" ,SIL:" + p.SIL.str());
  list({Tg::CLD, Tg::ADE});
  ListLine(" ,REP:" + p.REP.str() + " ,RTI:" + p.RTI.str() + " ,ACE:" + p.ACE.str());
  list({Tg::SDE, Tg::TDE, Tg::FDE});
  return true;
}

bool Lister::OrderListing() {
  const OrderRecord& o = s.order;
  const ProductionData& d = s.prod;
  ListLine("*** Listing of Orderdata ***");
  ListLine("");
  if (toPrinter)
    ListLine("Date : " + std::to_string(d.TodayYear) + " / " + std::to_string(d.TodayMonth) + " / " +
             std::to_string(d.TodayDay));
  ListLine("");
  std::string_view txt = o.Txt.view();
  for (std::size_t from = 0; from < txt.size(); from += 80) ListLine(txt.substr(from, 80));
  ListLine("");
  ListLine("TYP:" + o.TYP.str() + "  OPT: A" + o.OptA.str() + " B" + o.OptB.str() + " C" + o.OptC.str() + " E" +
           o.OptE.str() + " G" + o.OptG.str() + " H" + o.OptH.str() + "  " + o.CB.str() + "  F-Nr:" + o.Fnr.str());
  ListLine("CNU:" + o.CNU.str() + "  IOL:" + o.IOL.str() + "  " + "ODA:" + o.ODA.str() + " ,TIO:" + o.TIO.str() +
           "  CDI:" + o.CDI.str() + "  GTE:" + o.GTE.str() + "  CGG:" + o.CGG.str() + "   RPL:" + o.RPL.str());
  ListLine("MIV:" + o.MIV.str() + "  MAV:" + o.MAV.str() + "  DEV:" + o.DEV.str() + "  GCV:" + o.GCV.str() +
           "  ACA:" + o.ACA.str() + " ,ALT:" + o.ALT.str() + "  AFB:" + o.AFB.str());
  ListLine("");
  if (!ListPause()) return false;
  if (!ChannelTable()) return false;
  for (int j = 0; j < SpsCount; ++j)
    if (o.Sps[j].InUse() && !Personality(j, o.Sps[j])) return false;
  if (!toPrinter) ScreenLine("");
  return ListPause();
}

void Lister::DumpSection(std::string_view title, std::size_t start, std::size_t length) {
  ListLine(title);
  std::string row;
  for (std::size_t a = start; a < start + length && a < PromSize; ++a) {
    if (a != start && a % 16 == 0) {
      ListLine(row);
      row.clear();
    }
    row += HexByte(s.prom.bytes[a]) + " ";
  }
  if (!row.empty()) ListLine(row);
  ListLine("");
  ListLine("");
}

bool Lister::PromListing() {
  ListLine("*** Promdata ***");
  ListLine("");
  for (const auto& sec : img::PromListingBlocks()) {
    if (sec.onlyWhenUsed && s.prom.bytes[sec.start] == 0xFF) continue;
    DumpSection(sec.title, sec.start, sec.length);
    if (sec.pause && !ListPause()) return false;
  }
  return true;
}

}  // namespace

bool PrintListing(FieldPrg& s, ListingKind kind, plat::Printer& printer) {
  Lister l(s);
  l.toPrinter = true;
  l.askOnFailure = false;
  l.printer = &printer;
  if (kind == ListingKind::Order)
    l.OrderListing();
  else
    l.PromListing();
  if (!l.printerFailed && !printer.finish()) l.printerFailed = true;
  return !l.printerFailed;
}

void Listings(FieldPrg& s) {
  Inputs& in = s.in;
  char answer;
  do answer = in.AskKey("LISTS: on (P)rinter, on (S)creen or (M)enu");
  while (answer != 'P' && answer != 'S' && answer != 'M');
  if (answer == 'M') {
    in.AnswerKey = '@';
    return;
  }
  Lister l(s);
  if (answer == 'P') {
    if (s.PrinterPort == s.CodeplugPort) in.AskKey("Be shure to use the right LPT-Port !");
    l.toPrinter = true;
  }
  for (;;) {
    char what = in.AskKey("LIST what? (O)rderdata, (P)romdata or (M)enu");
    if (what == 'M') {
      in.AnswerKey = '@';
      return;
    }
    if (what != 'O' && what != 'P') continue;
    bool ranToEnd = false;
    if (l.Begin()) {
      ranToEnd = what == 'O' ? l.OrderListing() : l.PromListing();
      l.End();
    } else {
      l.PrinterFailed();
    }
    if (!ranToEnd && in.AnswerKey == 'M') return;  // "M" at a pause: back to the main menu
  }
}

}  // namespace fp
