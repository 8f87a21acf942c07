#include "input/DiskError.h"
#include "order/OrderDefaults.h"
#include "platform/Cp437.h"
#include "platform/Files.h"
#include "platform/Screen.h"
#include "shell/Shell.h"
#include "text/TextFit.h"

namespace fp {
namespace {

constexpr int White = 15, Blue = 1;
constexpr int ValueCol = 40;
constexpr int PathRow = 19, PathNoteRow = 20;
constexpr int PathWidth = static_cast<int>(LString<40>::max_size());

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int TwoDigits(std::string_view t) { return (t[0] - '0') * 10 + (t[1] - '0'); }

// The note under the path field names the current directory; a long one is shortened at its
// front so that the note keeps to one row.
std::string CurrentDirectoryNote(const std::string& dir) {
  constexpr std::string_view Head = "Note: If current directory (";
  constexpr std::string_view Tail = ") is wanted press RETURN.";
  constexpr std::size_t Room = plat::Screen::Cols - Head.size() - Tail.size();
  return std::string(Head) + CutLeft(dir, Room) + std::string(Tail);
}

// The current directory in the program's character set (code page 437; Linux names are UTF-8),
// or "." (the same folder) when its name holds a character that code page 437 lacks.
std::string CurrentDirectoryText() {
  const auto text = plat::Utf8ToCp437(plat::CurrentDirectory());
  return text ? *text : std::string(".");
}

// The path field. The field holds 40 characters and a longer entry overwrites its last one, so
// an entry that fills the field is shown to the user to confirm or type again.
LString<40> AskDataPath(Inputs& in) {
  const bool upper = in.UpperInput;
  in.UpperInput = false;  // Linux names are case-sensitive: the path keeps the case it is typed in
  LString<40> entry;
  for (;;) {
    entry.clear();  // the field starts empty, also when a data path was set before
    in.EditField(PathRow, "Path to store data?", 1, entry, ValueCol, PathWidth, "", 0, 0, "@", 0, 0);
    if (entry.size() < LString<40>::max_size()) break;
    in.WriteAt(1, PathNoteRow, "The path fills all 40 places of the field: a longer path does not fit.");
    const char answer = in.AskYesNo("Is the path complete as shown?  (Y/N)");
    in.GotoXY(1, PathNoteRow);
    in.ClrEol();
    if (answer == 'Y') break;
  }
  in.UpperInput = upper;
  return entry;
}

// Says, and waits for a key, when no file can be saved in the data path; the path is kept.
void WarnOfAnUnusableDataPath(FieldPrg& s) {
  const std::string folder = s.DataPath.str();
  const auto problem = DataPathProblem(plat::Cp437ToUtf8(folder));
  if (!problem) return;
  AskDiskError(s.in, "- no file can be saved in this data path (S sets another) - press a key",
               folder.empty() ? "/" : folder, *problem);
}

}  // namespace

bool YearAccepted(std::string_view year) {
  return year.size() >= 2 && IsDigit(year[0]) && IsDigit(year[1]) && TwoDigits(year) >= 88;
}

bool WeekAccepted(std::string_view week) {
  return week.size() >= 2 && week[0] >= '0' && week[0] <= '5' && IsDigit(week[1]) && TwoDigits(week) <= 53;
}

LString<40> DataPathFrom(std::string_view entry, const std::string& currentDir) {
  std::string path(entry);
  if (path.empty()) path = currentDir.size() <= LString<40>::max_size() ? currentDir : ".";
  if (!path.empty() && path.back() == '/') path.pop_back();
  return LString<40>(path);
}

void SetupDialog(FieldPrg& s) {
  Inputs& in = s.in;
  in.TrimInput = true;
  in.ClrScr();
  in.GotoXY(1, 1);
  in.DrawRule();
  in.WriteAt(36, 1, " SETUP ");
  in.WriteAt(1, 4, " Year and Week is stored in Personality Prom !");

  // Asked again, without a message, until the entry passes; Esc keeps the previous value,
  // which is tested the same way.
  do {
    in.EditField(5, "Please enter the Year!   (e.g. '89')", 1, s.prod.ProdYear, ValueCol, 2, "89", 0, 0, "@", 0, 0);
  } while (!YearAccepted(s.prod.ProdYear));
  do {
    in.EditField(6, "Please enter the Week!   (e.g. '11')", 1, s.prod.ProdWeek, ValueCol, 2, "11", 0, 0, "@", 0, 0);
  } while (!WeekAccepted(s.prod.ProdWeek));

  const std::string currentDir = CurrentDirectoryText();
  in.WriteAt(1, 21, "Example: /home/service/RZN6000/WJDATA");
  in.WriteAt(1, 23, CurrentDirectoryNote(currentDir));

  s.DataPath = DataPathFrom(AskDataPath(in), currentDir);
  WarnOfAnUnusableDataPath(s);
}

void SetupStartUpWork(FieldPrg& s) {
  s.in.screen().setAttr(plat::MakeAttr(White, Blue));  // for the rest of the run
  s.prod.PromTextLine = "made in service ";
  s.prod.ProdYear = "89";
  s.prod.ProdWeek = "11";
  s.DataPath.clear();
  SetupDialog(s);
  ClearPromImage(s);
  LoadDefaults(s);
  s.prod.setToday(s.machine().clock().today());
}

}  // namespace fp
