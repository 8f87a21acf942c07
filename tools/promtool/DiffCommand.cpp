// promtool diff A B: the fields in which two orders, two images, or an order and an image
// differ, in the order's terms; --bytes the bytes by section and offset.
//
// Exit code: 0 when they do not differ, 3 when they do, 1 on a wrong command line or when a
// file cannot be read or is neither an order nor an image (said before anything else).
#include <algorithm>
#include <iostream>
#include <optional>

#include "Commands.h"
#include "Json.h"
#include "compare/Differences.h"
#include "decode/Decoder.h"
#include "image/ImageFile.h"
#include "orderdata/OrderFile.h"
#include "platform/Cp437.h"
#include "platform/Files.h"
#include "promcalc/PromCalculation.h"
#include "text/Convert.h"
#include "text/TextFit.h"

namespace promtool {
namespace {

constexpr int ExitSame = 0;
constexpr int ExitFile = 1;
constexpr int ExitDiffer = 3;

const char* const kHelp =
    "usage: promtool diff A B [--json] [--bytes] [--radio]\n"
    "\n"
    "Lists the fields in which A and B differ, one line a field: the field in the order's terms\n"
    "(\"channel 3 TXF\" of the third channel line, \"personality 1 ENC\", \"Fnr\", a general field\n"
    "by its key), its value in A and in B as the order file writes them, and for images the\n"
    "bytes that hold it. A channel, personality or telegram that only one side has is one line\n"
    "(\"channel 12: only in B\").\n"
    "A and B are order files (.DTA) or images (.OBJ, exactly 2048 bytes), in any mix:\n"
    "  two orders       are compared field by field, every field of the order file;\n"
    "  two images       are decoded (as promtool decode does) and the orders compared; bytes\n"
    "                   that no field explains (the PROM text line, the production date, what\n"
    "                   does not decode) are listed by section and offset;\n"
    "  order and image  the order is computed with the setup values the image holds (production\n"
    "                   year and week, PROM text line, crystal answer) and the two images are\n"
    "                   compared so; fields the image keeps no trace of (comment, type code and\n"
    "                   letter, CDI, RPL ...) do not count.\n"
    "  --json    one JSON object a difference on standard output: field, a, b, and offsets\n"
    "            (the image ranges [first, last] that hold it)\n"
    "  --bytes   every byte that differs instead: offset, section and offset within it, the byte\n"
    "            of A and of B (an order is computed as above; two orders with the same setup);\n"
    "            with --json one object a byte: offset, place, a, b\n"
    "  --radio   one image is read from a radio: its own bytes 0000H (PROM type), 0002H and\n"
    "            0005H are not compared\n"
    "Texts of the orders are written in UTF-8. A summary line goes to standard error.\n"
    "Exit code: 0 A and B do not differ, 3 they differ, 1 a wrong command line, or a file that\n"
    "cannot be read or is neither an order nor an image (the reason comes first, on standard\n"
    "error, and nothing else is written).\n";

struct Request {
  std::string a, b;
  bool json = false;
  bool bytes = false;
  bool radio = false;
};

bool Parse(const Args& args, Request& req) {
  std::vector<std::string> files;
  for (const auto& a : args) {
    if (a == "--json") req.json = true;
    else if (a == "--bytes") req.bytes = true;
    else if (a == "--radio") req.radio = true;
    else if (a.starts_with("-")) return false;
    else files.push_back(a);
  }
  if (files.size() != 2) return false;
  req.a = files[0];
  req.b = files[1];
  return true;
}

// One side of the comparison, as the file turned out to be.
struct Side {
  enum class Kind { Order, Image } kind = Kind::Image;
  fp::OrderRecord order;
  fp::PromImage image;
};

// Bytes no text file holds: control codes other than tab, line ends, form feed and the DOS
// end-of-file mark.
bool LooksLikeText(std::span<const std::uint8_t> data) {
  return std::none_of(data.begin(), data.end(), [](std::uint8_t c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A;
  });
}

// An order file is text with at least one order line; an image is a file of exactly 2048
// bytes that is not one (an image of a blank radio, all FFH, is text of no order line). A
// folder, a pipe or a device is not opened.
std::optional<Side> Classify(const std::string& path, std::string& reason) {
  const fp::ImageFileRead file = fp::ReadImageFile(path);
  if (!file.ok) {
    reason = file.error;
    return std::nullopt;
  }
  Side side;
  if (LooksLikeText(std::span(file.image.bytes).first(file.load.bytes))) {
    fp::OrderFileReader reader(side.order);
    if (fp::FeedOrderFile(path, reader) != fp::OrderFileStatus::Read) {
      reason = "cannot be read: " + plat::ReadFailureReason(path);
      return std::nullopt;
    }
    if (reader.RecognisedLines() > 0) {
      side.kind = Side::Kind::Order;
      return side;
    }
  }
  if (file.load.complete() && !file.longer) {
    side.image = file.image;
    return side;
  }
  const std::string size = file.longer ? "more than " + std::to_string(fp::PromSize) : std::to_string(file.load.bytes);
  reason = "neither an order file (no line of it is an order line) nor an image (" + size +
           " bytes, an image has " + std::to_string(fp::PromSize) + ")";
  return std::nullopt;
}

// The image of an order, computed with the setup values of the image it is compared with.
fp::PromImage ComputedLike(fp::OrderRecord order, const fp::ImageSetup& setup, const std::string& path) {
  fp::PromImage image;
  fp::QuietReporter quiet(setup.crystal);
  fp::PromCalculation(order, setup.prod, image, quiet);
  if (quiet.messages > 0)
    std::cerr << path << ": the calculation of the order shows " << quiet.messages
              << (quiet.messages == 1 ? " message" : " messages") << " (promtool calc names them)\n";
  return image;
}

// Both sides as images, an order computed with the setup of the image beside it (two orders
// with the default setup).
std::pair<fp::PromImage, fp::PromImage> AsImages(const Side& a, const Side& b, const Request& req) {
  const bool ao = a.kind == Side::Kind::Order, bo = b.kind == Side::Kind::Order;
  const fp::ImageSetup setup = !ao ? fp::SetupFromImage(a.image) : !bo ? fp::SetupFromImage(b.image) : fp::ImageSetup{};
  return {ao ? ComputedLike(a.order, setup, req.a) : a.image, bo ? ComputedLike(b.order, setup, req.b) : b.image};
}

bool RadioOwnByte(std::size_t at) {
  return std::find(fp::RadioOwnBytes.begin(), fp::RadioOwnBytes.end(), at) != fp::RadioOwnBytes.end();
}

// Today's byte view: one line a differing byte.
int ByteView(const fp::PromImage& a, const fp::PromImage& b, const Request& req) {
  int differ = 0;
  for (std::size_t i = 0; i < fp::PromSize; ++i) {
    if (a.bytes[i] == b.bytes[i] || (req.radio && RadioOwnByte(i))) continue;
    ++differ;
    if (req.json) {
      std::cout << JsonObject()
                       .number("offset", static_cast<long long>(i))
                       .text("place", fp::img::SectionPlace(i))
                       .text("a", fp::HexByte(a.bytes[i]))
                       .text("b", fp::HexByte(b.bytes[i]))
                       .str()
                << "\n";
      continue;
    }
    std::string where = fp::img::SectionPlace(i);
    where.resize(std::max<std::size_t>(where.size(), 18), ' ');
    std::cout << Hex4(static_cast<unsigned>(i)) << "  " << where << "  " << fp::HexByte(a.bytes[i]) << "  "
              << fp::HexByte(b.bytes[i]) << "\n";
  }
  if (differ && !req.json) std::cout << differ << " bytes differ\n";
  return differ;
}

std::string Json(const fp::cmp::Difference& d) {
  std::vector<std::string> ranges;
  for (const auto& [first, last] : d.offsets) ranges.push_back(JsonArray({std::to_string(first), std::to_string(last)}));
  return JsonObject()
      .text("field", d.field)
      .text("a", plat::Cp437ToUtf8(d.a))
      .text("b", plat::Cp437ToUtf8(d.b))
      .raw("offsets", JsonArray(ranges))
      .str();
}

std::vector<fp::cmp::Difference> FieldDifferences(const Side& a, const Side& b, const Request& req) {
  if (a.kind == Side::Kind::Order && b.kind == Side::Kind::Order) return fp::cmp::CompareOrders(a.order, b.order);
  const auto [ia, ib] = AsImages(a, b, req);
  return fp::cmp::CompareImages(ia.bytes, ib.bytes, !req.radio);
}

}  // namespace

int Diff(const Args& args) {
  if (WantsHelp(args)) {
    std::cout << fp::FitHelp(kHelp);
    return ExitSame;
  }
  Request req;
  if (!Parse(args, req)) {
    std::cerr << fp::FitHelp(kHelp);
    return ExitFile;
  }
  std::string whyA, whyB;
  const auto a = Classify(req.a, whyA);
  const auto b = Classify(req.b, whyB);
  if (!a) std::cerr << req.a << ": " << whyA << "\n";
  if (!b) std::cerr << req.b << ": " << whyB << "\n";
  if (!a || !b) return ExitFile;

  std::size_t differ = 0;
  if (req.bytes) {
    const auto [ia, ib] = AsImages(*a, *b, req);
    differ = static_cast<std::size_t>(ByteView(ia, ib, req));
  } else {
    const auto diffs = FieldDifferences(*a, *b, req);
    for (const auto& d : diffs) {
      if (req.json) {
        std::cout << Json(d) << "\n";
        continue;
      }
      fp::cmp::Difference shown = d;
      shown.a = plat::Cp437ToUtf8(d.a);
      shown.b = plat::Cp437ToUtf8(d.b);
      std::cout << fp::cmp::Describe(shown, req.a, req.b) << "\n";
    }
    differ = diffs.size();
  }
  if (!std::cout.flush()) {
    std::cerr << "promtool diff: cannot write to standard output\n";
    return ExitFile;
  }
  const std::string outside = req.radio ? " outside the radio's own bytes 0000H, 0002H, 0005H" : "";
  if (differ == 0) std::cerr << req.a << " and " << req.b << " do not differ" << outside << "\n";
  else std::cerr << req.a << " and " << req.b << ": " << differ << (differ == 1 ? " difference" : " differences")
                 << (req.bytes ? " in bytes" : "") << outside << "\n";
  return differ ? ExitDiffer : ExitSame;
}

}  // namespace promtool
