// promtool calc: order files to images, as fieldprg computes them with the given SETUP values.
//
// Exit code: 0 when no calculation showed an error or warning, 2 when one did, 1 when a file
// could not be read or written (or the arguments are wrong).
#include <algorithm>
#include <filesystem>
#include <iostream>

#include "Commands.h"
#include "decode/Decoder.h"
#include "orderdata/OrderFile.h"
#include "orderdata/OrderRecord.h"
#include "platform/Files.h"
#include "image/ImageFile.h"
#include "promcalc/PromCalculation.h"

namespace promtool {
namespace {

const char* const kHelp =
    "usage: promtool calc ORDER.DTA... [-o IMAGE.OBJ|DIR] [--year YY] [--week WW]\n"
    "                     [--text TEXT] [--crystal std|alt] [--setup-from IMAGE.OBJ] [--verbose]\n"
    "\n"
    "Computes the PROM image of each order file as fieldprg does and writes it beside the\n"
    "order file with the extension .OBJ (or to -o: a file for one order, a folder for several).\n"
    "  --year YY, --week WW   production year (88..99) and week (00..53); default 89 and 11\n"
    "  --text TEXT            the PROM text line (16 characters); default \"made in service \"\n"
    "  --crystal std|alt      the answer to \"Always Selfquieting!\": standard or alternative\n"
    "                         reference crystal; default std\n"
    "  --setup-from IMAGE.OBJ year, week, text line and crystal answer as that image holds them\n"
    "                         (options after it change single values again)\n"
    "  --verbose              also the progress lines of the calculation\n"
    "Every message of the calculation goes to standard error, after the file's name.\n"
    "Exit code: 0 no message, 2 a calculation showed an error or warning, 1 a file could not be\n"
    "read or written.\n";

// The calculation's messages on standard error, questions answered from the options.
class StderrReporter : public fp::Reporter {
 public:
  StderrReporter(std::string file, char crystal, bool verbose)
      : file_(std::move(file)), crystal_(crystal), verbose_(verbose) {}

  void clearScreen() override {}
  void write(std::string_view text) override {
    if (verbose_) partial_ += text;
  }
  void line(std::string_view text) override {
    if (!verbose_) return;
    std::cerr << file_ << ": " << partial_ << text << "\n";
    partial_.clear();
  }
  void status(std::string_view text) override {
    if (verbose_ && !text.empty()) std::cerr << file_ << ": " << text << "\n";
  }
  char ask(std::string_view message) override {
    if (message.starts_with("Always Selfquieting!")) {
      std::cerr << file_ << ": " << message << "  -> " << (crystal_ == 'A' ? "alternative" : "standard") << "\n";
      return crystal_;
    }
    ++messages;
    std::cerr << file_ << ": " << message << "\n";
    return ' ';
  }
  void valuErr() override {
    ++messages;
    std::cerr << file_ << ": ValuErr: a number of the order does not convert, 0 is used\n";
  }

  int messages = 0;

 private:
  std::string file_;
  char crystal_;
  bool verbose_;
  std::string partial_;
};

bool TwoDigits(const std::string& v) {
  return v.size() == 2 && std::isdigit(static_cast<unsigned char>(v[0])) &&
         std::isdigit(static_cast<unsigned char>(v[1]));
}

struct CalcOptions {
  std::vector<std::string> orders;
  std::string out;
  fp::ProductionData prod;
  char crystal = 'S';
  bool verbose = false;
};

// False (with the reason on standard error) when the arguments are not usable.
bool ParseOptions(const Args& args, CalcOptions& o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        std::cerr << "promtool calc: " << a << " needs a value\n";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "-o") {
      if (!value(o.out)) return false;
    } else if (a == "--year") {
      if (!value(v)) return false;
      if (!TwoDigits(v) || std::stoi(v) < 88) {
        std::cerr << "promtool calc: --year takes two digits, 88 or more\n";
        return false;
      }
      o.prod.ProdYear = v;
    } else if (a == "--week") {
      if (!value(v)) return false;
      if (!TwoDigits(v) || std::stoi(v) > 53) {
        std::cerr << "promtool calc: --week takes two digits, 00 to 53\n";
        return false;
      }
      o.prod.ProdWeek = v;
    } else if (a == "--text") {
      if (!value(v)) return false;
      o.prod.PromTextLine = v;
    } else if (a == "--crystal") {
      if (!value(v)) return false;
      if (v != "std" && v != "alt") {
        std::cerr << "promtool calc: --crystal takes std or alt\n";
        return false;
      }
      o.crystal = v == "alt" ? 'A' : 'S';
    } else if (a == "--setup-from") {
      if (!value(v)) return false;
      auto image = LoadImage(v);
      if (!image) return false;
      const fp::ImageSetup setup = fp::SetupFromImage(*image);
      o.prod.ProdYear = setup.prod.ProdYear;
      o.prod.ProdWeek = setup.prod.ProdWeek;
      o.prod.PromTextLine = setup.prod.PromTextLine;
      o.crystal = setup.crystal;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a.starts_with("-") && a != "-") {
      std::cerr << "promtool calc: unknown option " << a << "\n";
      return false;
    } else {
      o.orders.push_back(a);
    }
  }
  if (o.orders.empty()) {
    std::cerr << "promtool calc: no order file\n";
    return false;
  }
  return true;
}

std::string ImagePath(const CalcOptions& o, const std::string& order) {
  namespace fs = std::filesystem;
  fs::path p(order);
  std::string name = p.stem().string() + std::string(fp::ImageFileExt);
  if (o.out.empty()) return (p.parent_path() / name).string();
  if (o.orders.size() > 1 || fs::is_directory(o.out)) return (fs::path(o.out) / name).string();
  return o.out;
}

}  // namespace

int Calc(const Args& args) {
  if (WantsHelp(args)) {
    std::cout << kHelp;
    return 0;
  }
  CalcOptions o;
  if (!ParseOptions(args, o)) return 1;
  if (o.orders.size() > 1 && !o.out.empty() && !std::filesystem::is_directory(o.out)) {
    std::cerr << "promtool calc: with several order files -o names a folder\n";
    return 1;
  }
  bool ioFailed = false, messages = false;
  for (const auto& path : o.orders) {
    fp::OrderRecord order;
    fp::LoadDefaults(order, o.prod);
    if (!ReadOrder(path, order)) {
      ioFailed = true;
      continue;
    }
    fp::PromImage image;
    StderrReporter rep(path, o.crystal, o.verbose);
    fp::PromCalculation(order, o.prod, image, rep);
    messages = messages || rep.messages > 0;
    std::string out = ImagePath(o, path);
    auto bytes = fp::ImageFileBytes(image);
    auto w = plat::WriteFileAtomic(out, plat::Bytes(bytes.begin(), bytes.end()));
    if (!w.ok) {
      std::cerr << out << ": cannot be written: " << w.error << "\n";
      ioFailed = true;
    }
  }
  return ioFailed ? 1 : messages ? 2 : 0;
}

}  // namespace promtool
