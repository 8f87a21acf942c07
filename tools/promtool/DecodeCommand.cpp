// promtool decode [--radio] IMAGE.OBJ [-o ORDER.DTA]: an image back to an order file whose
// calculation gives the image again, with the setup values the image was computed with.
//
// Exit code: 0 when the order computes the image byte for byte (a radio's read: outside the
// radio's own bytes), 2 when some byte ranges do not decode or do not come back (each is
// named on standard error), 1 when the image cannot be read or the order file cannot be
// written.
#include <filesystem>
#include <iostream>

#include "Commands.h"
#include "decode/Decoder.h"
#include "decode/ShownText.h"
#include "orderdata/OrderFile.h"
#include "platform/Files.h"
#include "text/TextFit.h"

namespace promtool {
namespace {

const char* const kHelp =
    "usage: promtool decode [--radio] IMAGE.OBJ [-o ORDER.DTA]\n"
    "\n"
    "Turns a PROM image into an order file (the format fieldprg reads) whose calculation gives\n"
    "the same image, and writes it beside the image with the extension .DTA (or to -o: a file,\n"
    "or a folder to put it in).\n"
    "On standard error: the setup values the image holds (production year and week, PROM text\n"
    "line, the answer to the self-quieting question), the order fields the image does not hold\n"
    "(\"not in the image\", they keep the defaults of a new order), and every byte range that\n"
    "does not decode or that the order does not compute again, by section and offset.\n"
    "  --radio    the file is a read of a radio (burnunit --read, loadlink --read): its bytes\n"
    "             0000H (the radio's PROM type), 0002H and 0005H are the radio's own; no order\n"
    "             field is taken from them (option H keeps \"0\": set it as the order has it)\n"
    "             and they are left out of the check\n"
    "  promtool calc ORDER.DTA --setup-from IMAGE.OBJ   computes the image again\n"
    "Exit code: 0 the order computes the image byte for byte (with --radio: but for the radio's\n"
    "own bytes), 2 some ranges do not come back, 1 nothing decoded: the file is no image (a\n"
    "folder, a pipe, a device, empty) or cannot be read, or the order file cannot be written.\n";

// Beside the image as NAME.DTA, or -o: a file, or a folder to put NAME.DTA in.
std::string OrderPath(const std::string& image, const std::string& out) {
  namespace fs = std::filesystem;
  const std::string name = fs::path(image).stem().string() + ".DTA";
  if (out.empty()) return (fs::path(image).parent_path() / name).string();
  if (fs::is_directory(out)) return (fs::path(out) / name).string();
  return out;
}

// The "Ord=" name: the order file's name without extension, at most 8 characters.
std::string OrderName(const std::string& path) {
  return std::filesystem::path(path).stem().string().substr(0, 8);
}

std::string Range(const fp::DecodeFinding& f) {
  if (f.first == f.last) return fp::img::SectionPlace(f.first);
  return fp::img::SectionPlace(f.first) + ".." + fp::img::SectionPlace(f.last);
}

void Report(const std::string& image, const fp::DecodedImage& d) {
  const auto& p = d.setup.prod;
  std::cerr << image << ": production year " << p.ProdYear.view() << ", week " << p.ProdWeek.view()
            << ", PROM text line \"" << fp::ShownText(p.PromTextLine.view()) << "\", reference crystal "
            << (d.setup.crystal == 'A' ? "alternative (7.375 MHz)" : "standard (7.4 MHz)") << "\n";
  for (const auto& n : d.notInImage) std::cerr << image << ": not in the image: " << n << "\n";
  std::cerr << image << ": not in the image: the order name (Ord=): the order file's name is taken\n";
  for (const auto& f : d.findings) std::cerr << image << ": " << Range(f) << ": " << f.what << "\n";
  for (const auto& m : d.messages) std::cerr << image << ": the order computes with the message: " << m << "\n";
}

}  // namespace

int Decode(const Args& args) {
  if (WantsHelp(args)) {
    std::cout << fp::FitHelp(kHelp);
    return 0;
  }
  std::string image, out;
  fp::ImageSource source = fp::ImageSource::Calculation;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--radio") {
      source = fp::ImageSource::Radio;
    } else if (args[i] == "-o" && i + 1 < args.size()) {
      out = args[++i];
    } else if (image.empty() && !args[i].starts_with("-")) {
      image = args[i];
    } else {
      std::cerr << "promtool decode: unexpected argument " << args[i] << "\n\n" << fp::FitHelp(kHelp);
      return 1;
    }
  }
  if (image.empty()) {
    std::cerr << "promtool decode: no image file\n\n" << fp::FitHelp(kHelp);
    return 1;
  }
  bool whole = true;
  auto loaded = LoadImage(image, &whole);
  if (!loaded) return 1;
  const fp::DecodedImage d = fp::DecodeImage(*loaded, source);
  Report(image, d);

  const std::string path = OrderPath(image, out);
  auto w = plat::WriteFileAtomic(path, fp::OrderFileText(d.order, OrderName(path)));
  if (!w.ok) {
    std::cerr << path << ": cannot be written: " << w.error << "\n";
    return 1;
  }
  if (d.exact() && whole) {
    if (source == fp::ImageSource::Radio)
      std::cerr << image << ": " << path << " computes the radio's bytes, but for its own bytes 0000H, 0002H and 0005H, "
                << "with --setup-from " << image << "\n";
    else
      std::cerr << image << ": " << path << " computes the image byte for byte with --setup-from " << image << "\n";
    return 0;
  }
  std::cerr << image << ": " << path << " written; the ranges above do not come back from it\n";
  return 2;
}

}  // namespace promtool
