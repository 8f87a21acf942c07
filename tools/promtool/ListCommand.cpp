// promtool list order|image FILE: the listings exactly as fieldprg prints them, on standard output.
#include <iostream>

#include "Commands.h"
#include "order/FieldPrg.h"
#include "order/Listings.h"
#include "platform/Machine.h"

namespace promtool {
namespace {

const char* const kHelp =
    "usage: promtool list order ORDER.DTA\n"
    "       promtool list image IMAGE.OBJ\n"
    "\n"
    "Writes the order listing or the PROM listing to standard output, line for line as fieldprg\n"
    "prints it (the order listing with today's date).\n";

class StdoutPrinter : public plat::Printer {
 public:
  bool line(std::string_view text) override {
    std::cout << text << "\n";
    return static_cast<bool>(std::cout);
  }
  bool finish() override { return static_cast<bool>(std::cout.flush()); }
  std::string error() const override { return "cannot write to standard output"; }
};

}  // namespace

int List(const Args& args) {
  if (WantsHelp(args)) {
    std::cout << kHelp;
    return 0;
  }
  if (args.size() != 2 || (args[0] != "order" && args[0] != "image")) {
    std::cerr << kHelp;
    return 1;
  }
  // The listings belong to the program state of fieldprg; a machine without keys or screen
  // carries it here, since a printed listing asks nothing.
  plat::HeadlessMachine hm;
  fp::FieldPrg s(hm.machine);
  s.prod.setToday(plat::RealClock().today());
  const std::string& path = args[1];
  fp::ListingKind kind = fp::ListingKind::Prom;
  if (args[0] == "order") {
    kind = fp::ListingKind::Order;
    fp::LoadDefaults(s.order, s.prod);
    if (!ReadOrder(path, s.order)) return 1;
  } else {
    auto image = LoadImage(path);
    if (!image) return 1;
    s.prom = *image;
  }
  StdoutPrinter out;
  return fp::PrintListing(s, kind, out) ? 0 : 1;
}

}  // namespace promtool
