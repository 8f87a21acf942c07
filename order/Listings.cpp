// The listings of the order and of the PROM image, on LPT1 or on the screen.
//
// The lines come from the listing text; here they go to the printer or the screen. On the
// screen the listing scrolls and stops at its pauses with "Continue?   (Yes/Menu)"; "M" there
// ends the whole listing operation. On the printer it runs through; a printer that fails ends
// the listing with its message.
#include "order/Listings.h"

#include <string>

#include "listing/Listing.h"
#include "input/DiskError.h"
#include "platform/Printer.h"

namespace fp {
namespace {

struct Lister {
  explicit Lister(FieldPrg& state) : s(state) {}
  FieldPrg& s;
  bool toPrinter = false;
  std::unique_ptr<plat::Printer> printer;  // opened for one listing of the dialogue
  bool printerFailed = false;

  Inputs& in() { return s.in; }

  void ListLine(std::string_view text) {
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
    if (text.empty() || text.size() % ListingWidth != 0) scr.write("\r\n");
  }

  // The printer's message, and a key to go on: on the status row when it has room, else the
  // whole message on the row above it.
  void PrinterFailed() {
    printerFailed = true;
    const std::string error = printer ? printer->error() : std::string("not available");
    const std::string msg = "- printer: " + error + " - press a key";
    if (msg.size() < ListingWidth)
      in().AskKey(msg);
    else
      AskDiskError(in(), "- printer failed - press a key", "printer", error);
  }

  // On the screen the question. False when the listing is to end.
  bool ListPause() {
    if (!toPrinter) in().AskKey("Continue?   (Yes/Menu)");
    return in().AnswerKey != 'M' && !printerFailed;
  }

  // The lines to their pauses. False when the listing was ended at a pause.
  bool Run(const Listing& listing) {
    for (const ListingLine& line : listing) {
      ListLine(line.text);
      if (line.pause && !ListPause()) return false;
    }
    return true;
  }

  bool Begin() {
    in().ClrScr();
    if (!toPrinter) return true;
    printerFailed = false;
    printer = s.openPrinter();
    return printer != nullptr;
  }
  void End() {
    if (toPrinter && printer && !printerFailed && !printer->finish()) PrinterFailed();
    printer.reset();
  }

  Listing Lines(char what) const {
    if (what == 'P') return PromListing(s.prom);
    return OrderListing(s.order, s.prod, toPrinter ? ListingMedium::Printer : ListingMedium::Screen);
  }
};

}  // namespace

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
      ranToEnd = l.Run(l.Lines(what));
      l.End();
    } else {
      l.PrinterFailed();
    }
    if (!ranToEnd && in.AnswerKey == 'M') return;  // "M" at a pause: back to the main menu
  }
}

}  // namespace fp
