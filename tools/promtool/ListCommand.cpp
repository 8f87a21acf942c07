// promtool list order|image FILE: the listings exactly as fieldprg prints them, on standard output.
#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <iostream>

#include "Commands.h"
#include "decode/DecodedNotes.h"
#include "listing/Listing.h"
#include "platform/Clock.h"
#include "platform/Cp437.h"
#include "text/TextFit.h"

namespace promtool {
namespace {

const char* const kHelp =
    "usage: promtool list order ORDER.DTA [--cp437]\n"
    "       promtool list image IMAGE.OBJ [--decoded [--radio]]\n"
    "\n"
    "Writes the order listing or the PROM listing to standard output, line for line as fieldprg\n"
    "prints it (the order listing with today's date). In a UTF-8 locale the order's texts are\n"
    "written in UTF-8; --cp437 writes the printer's bytes (code page 437) instead.\n"
    "--decoded writes under each row of the PROM listing what its bytes mean (as promtool decode\n"
    "reads them: channels, frequencies, tones, telegram digits; \"!\" marks what does not decode).\n"
    "--radio: the file is a radio's read (burnunit or loadlink --read): its bytes 0000H (the\n"
    "radio's PROM type), 0002H and 0005H are the radio's own and are decoded as no field.\n";

struct ListRequest {
  std::string kind;  // "order" or "image"
  std::string path;
  bool cp437 = false;
  bool decoded = false;
  bool radio = false;
};

// The command's words: the kind and the file in this order, options anywhere. False on a word
// the command does not know.
bool ParseList(const Args& args, ListRequest& req) {
  Args words;
  for (const auto& a : args) {
    if (a == "--cp437")
      req.cp437 = true;
    else if (a == "--decoded")
      req.decoded = true;
    else if (a == "--radio")
      req.radio = true;
    else if (a.starts_with("-"))
      return false;
    else
      words.push_back(a);
  }
  if (words.size() != 2 || (words[0] != "order" && words[0] != "image")) return false;
  if (req.radio && !(words[0] == "image" && req.decoded)) return false;  // only a decoded image has a radio's bytes
  req.kind = words[0];
  req.path = words[1];
  return true;
}

// The PROM listing with the decoded meaning of each row's bytes under it.
fp::Listing DecodedPromListing(const fp::PromImage& image, fp::ImageSource source) {
  const auto notes = fp::DecodedNotes(image, fp::DecodeImage(image, source));
  return fp::PromListing(image, [&](std::size_t first, std::size_t count) {
    std::vector<std::string> lines;
    for (const auto& n : notes)
      if (n.at >= first && n.at < first + count) lines.push_back("    " + n.text);
    return lines;
  });
}

bool LocaleIsUtf8() {
  // A C program starts in the "C" locale; without this call nl_langinfo would not tell the user's
  // character set. Only LC_CTYPE is taken over, so number formats stay as they are.
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
}

std::optional<fp::Listing> MakeListing(const ListRequest& req) {
  if (req.kind == "order") {
    fp::ProductionData prod;
    prod.setToday(plat::RealClock().today());
    fp::OrderRecord order;
    fp::LoadDefaults(order, prod);
    if (!ReadOrder(req.path, order)) return std::nullopt;
    return fp::OrderListing(order, prod, fp::ListingMedium::Printer);
  }
  auto image = LoadImage(req.path);
  if (!image) return std::nullopt;
  if (req.decoded)
    return DecodedPromListing(*image, req.radio ? fp::ImageSource::Radio : fp::ImageSource::Calculation);
  return fp::PromListing(*image);
}

}  // namespace

int List(const Args& args) {
  if (WantsHelp(args)) {
    std::cout << fp::FitHelp(kHelp);
    return 0;
  }
  ListRequest req;
  if (!ParseList(args, req)) {
    std::cerr << fp::FitHelp(kHelp);
    return 1;
  }
  auto listing = MakeListing(req);
  if (!listing) return 1;
  const bool utf8 = !req.cp437 && LocaleIsUtf8();
  for (const auto& line : *listing) std::cout << (utf8 ? plat::Cp437ToUtf8(line.text) : line.text) << "\n";
  if (!std::cout.flush()) {
    std::cerr << "promtool list: cannot write to standard output\n";
    return 1;
  }
  return 0;
}

}  // namespace promtool
