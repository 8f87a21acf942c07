#include "order/OrderFileDialog.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "input/DiskError.h"
#include "order/OrderDefaults.h"
#include "orderdata/OrderFile.h"
#include "order/PromDriver.h"
#include "platform/Files.h"

namespace fp {
namespace {

constexpr int StatusRow = 25;
constexpr int NameWidth = 8;
constexpr int MaxValuErrMarks = 8;  // a row holds no more of them

}  // namespace

void ReadOrderFile(FieldPrg& s) {
  Inputs& in = s.in;
  in.TrimInput = true;
  in.ShowStatus("");
  in.EditField(StatusRow, "File to be read?  (without .dta)", 1, s.FileName, 38, NameWidth, "Temp", 0,
               0, "@", 0, 0);
  if (!NoFileName(s)) {
    LoadDefaults(s);
    in.ShowStatus("Reading <" + DataFile(s, s.FileName, "") + "> ...");
    OrderFileReader reader(s.order);
    const std::string path = DataFilePath(s, s.FileName, ".DTA");
    OrderFileStatus outcome = FeedOrderFile(path, reader);
    if (outcome == OrderFileStatus::NotOpened) {
      AskDiskError(in, "- disk read error -", DataFile(s, s.FileName, ".DTA"), plat::ReadFailureReason(path));
      return;
    }
    s.TransferName = s.FileName;
    if (reader.HasOrderName()) s.FileName = reader.OrderName();
    for (int i = 0; i < std::min(reader.ValuErrors(), MaxValuErrMarks); ++i) in.Write(" ValuErr ");
    if (outcome == OrderFileStatus::ReadInPart)
      AskDiskError(in, "- disk read error: the order holds what was read -", DataFile(s, s.FileName, ".DTA"),
                   plat::ReadFailureReason(path));
  }
  if (in.AskYesNo("Calculate prom?  (Y/N)") == 'Y') RunPromCalculation(s);
  in.ShowStatus("");
}

void WriteOrderFile(FieldPrg& s) {
  Inputs& in = s.in;
  in.ShowStatus("");
  if (in.AskYesNo("Save orderdata on disk?  (Y/N)") == 'N') return;
  in.TrimInput = true;
  in.ShowStatus("");
  in.EditField(StatusRow, "Write:  Name? (without .dta)", 1, s.FileName, 32, NameWidth, "Temp", 0, 0,
               "@", 0, 0);
  if (NoFileName(s)) {
    in.ShowStatus("");
    return;
  }
  in.ShowStatus("writing Orderdata <" + DataFile(s, s.FileName, "") + "> ...");
  plat::FileResult r =
      plat::WriteFileAtomic(DataFilePath(s, s.FileName, ".DTA"), OrderFileText(s.order, s.FileName.view()));
  if (!r.ok) {
    AskDiskError(in, "< unable to write orderdata to disk >", DataFile(s, s.FileName, ".DTA"), r.error);
    return;
  }
  s.TransferName = s.FileName;
  in.ShowStatus("");
}

}  // namespace fp
