// The program-wide state of fieldprg: one struct, made by main (or by a test) and passed by
// reference to every operation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "input/Inputs.h"
#include "text/LString.h"
#include "orderdata/OrderRecord.h"
#include "orderdata/Production.h"
#include "platform/Cp437.h"
#include "platform/Machine.h"
#include "platform/Printer.h"
#include "image/PromImage.h"

namespace fp {

struct FieldPrg {
  explicit FieldPrg(plat::Machine& machine) : in(machine) {}

  Inputs in;                  // field input: AnswerKey, TrimInput, UpperInput, TitleLine
  OrderRecord order;          // the order with its derived values
  PromImage prom;             // the image computed or loaded
  ProductionData prod;        // ProdYear, ProdWeek, PromTextLine, today's date
  LString<40> DataPath;       // folder of all data files, without a trailing "/"
  LString<8> FileName{"        "};  // the name last given at a file prompt, no extension
  // The file last read or written at a prompt, as it was named there (an order's Ord= renames
  // FileName after its read, not this): what TRANSFER sends. Blanks: none yet.
  LString<8> TransferName{"        "};
  bool OrderPresent = false;  // an order is ready for entry (defaults, read or computed)

  // The port numbers of the printer and of the codeplug programmer (378H LPT1, 278H LPT2,
  // 3BCH LPT3). A printed listing warns when they are the same. Set from the settings at start.
  std::uint16_t PrinterPort = 0x378;
  std::uint16_t CodeplugPort = 0x278;
  // Opens LPT1 for one printed listing (tests put a printer of their own here).
  std::function<std::unique_ptr<plat::Printer>()> openPrinter = [] { return plat::OpenPrinter(); };

  plat::Machine& machine() { return in.machine(); }
};

// True when FileName names no file: empty, or the eight blanks of the start kept with Esc at a
// name prompt (a file of blanks is no file the user named; such a name reads and writes nothing).
inline bool NoFileName(const FieldPrg& s) {
  return s.FileName.view().find_first_not_of(' ') == std::string_view::npos;
}

// DataPath + "/" + name + extension: the full name of a data file, as the program shows it.
inline std::string DataFile(const FieldPrg& s, std::string_view name, std::string_view ext) {
  std::string p(s.DataPath.view());
  p += '/';
  p += name;
  p += ext;
  return p;
}

// The same name as the file system takes it: the program's texts are code page 437, Linux
// names are UTF-8 (a typed "/home/jürgen" must reach the folder of that name).
inline std::string DataFilePath(const FieldPrg& s, std::string_view name, std::string_view ext) {
  return plat::Cp437ToUtf8(DataFile(s, name, ext));
}

}  // namespace fp
