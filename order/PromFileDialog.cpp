#include "order/PromFileDialog.h"

#include <string>

#include "input/DiskError.h"
#include "platform/Files.h"
#include "image/ImageFile.h"

namespace fp {

namespace {
// The file as the user names it on the status row: data path, "/", name (no extension).
std::string ShownName(const FieldPrg& s) { return DataFile(s, s.FileName.view(), ""); }
// The file with its extension, for a disk error.
std::string ShownFile(const FieldPrg& s) { return DataFile(s, s.FileName.view(), ImageFileExt); }
}  // namespace

void GetPromData(FieldPrg& s) {
  Inputs& in = s.in;
  in.TrimInput = true;
  in.ShowStatus("");
  in.EditField(25, "File to be read?  (without .obj)", 1, s.FileName, 38, 8, "Temp", 0, 0, "@", 0, 0);
  if (!NoFileName(s)) {
    in.ShowStatus("reading <" + ShownName(s) + "> ...");
    const std::string path = DataFilePath(s, s.FileName.view(), ImageFileExt);
    const plat::ReadResult file = plat::ReadFile(path, PromSize);
    if (!file.ok) {
      AskDiskError(in, "--- wrong filename ---", ShownFile(s), plat::ReadFailureReason(path));
    } else {
      s.TransferName = s.FileName;
      const ImageLoad load = LoadImageFileBytes(file.data, s.prom);
      // What a short file holds stays in the image; the rest keeps FFH.
      if (!load.complete())
        AskDiskError(in, "- file too short -", ShownFile(s),
                     std::to_string(load.bytes) + " of " + std::to_string(PromSize) + " bytes");
    }
  }
  in.ShowStatus("");
}

void PutPromData(FieldPrg& s) {
  Inputs& in = s.in;
  in.ShowStatus("");
  if (in.AskYesNo("Save promdata on disk?   (Y/N)") == 'N') return;

  in.TrimInput = true;
  in.ShowStatus("");
  in.EditField(25, "Write: Name?  (without .obj)", 1, s.FileName, 32, 8, "Temp", 0, 0, "@", 0, 0);
  if (!NoFileName(s)) {
    in.ShowStatus("Writing <" + ShownName(s) + "> ...");
    const plat::FileResult written =
        plat::WriteFileAtomic(DataFilePath(s, s.FileName.view(), ImageFileExt), ImageFileBytes(s.prom));
    if (!written.ok) AskDiskError(in, "< unable to write promdata to disk >", ShownFile(s), written.error);
    else s.TransferName = s.FileName;
  }
  in.ShowStatus("");
}

}  // namespace fp
