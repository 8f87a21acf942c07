#include "order/OrderDefaults.h"
#include "platform/Cp437.h"
#include "platform/Files.h"
#include "platform/Screen.h"
#include "shell/Shell.h"

namespace fp {
namespace {

constexpr int White = 15, Blue = 1;
constexpr int ValueCol = 40;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int TwoDigits(std::string_view t) { return (t[0] - '0') * 10 + (t[1] - '0'); }

// The note under the path field names the current directory; a long one is shortened at its
// front so that the note keeps to one row.
std::string CurrentDirectoryNote(const std::string& dir) {
  constexpr std::string_view Head = "Note: If current directory (";
  constexpr std::string_view Tail = ") is wanted press RETURN.";
  constexpr std::size_t Room = plat::Screen::Cols - Head.size() - Tail.size();
  std::string shown = dir;
  if (shown.size() > Room) shown = "..." + shown.substr(shown.size() - (Room - 3));
  return std::string(Head) + shown + std::string(Tail);
}

// The current directory in the program's character set (code page 437; Linux names are UTF-8),
// or "." (the same folder) when its name holds a character that code page 437 lacks.
std::string CurrentDirectoryText() {
  const auto text = plat::Utf8ToCp437(plat::CurrentDirectory());
  return text ? *text : std::string(".");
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

  // The field starts empty, also when a data path was set before. Linux names are
  // case-sensitive, so the path keeps the case it is typed in.
  LString<40> entry;
  const bool upper = in.UpperInput;
  in.UpperInput = false;
  in.EditField(19, "Path to store data?", 1, entry, ValueCol, 40, "", 0, 0, "@", 0, 0);
  in.UpperInput = upper;
  s.DataPath = DataPathFrom(entry, currentDir);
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
