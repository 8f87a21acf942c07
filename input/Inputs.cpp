// The field editor, the one-key prompt, the status row, the beep and the rule.
#include "input/Inputs.h"

#include <algorithm>
#include <cstdio>

namespace fp {

namespace {

// Counted from 1, as GotoXY and PutText expect; direct calls on the screen take StatusRow - 1.
constexpr int StatusRow = 25;
constexpr std::string_view SyntaxErrorText = "- Syntax error - Press <F3> to restore!";
constexpr std::uint64_t SyntaxErrorPauseMs = 1000;

// Changes a to z only; other bytes, also those above 7FH, pass unchanged.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Min or Max as the hint shows it: right-aligned in 10 characters with `decimals` digits
// after the point (no point when decimals is 0); a wider number takes the room it needs.
std::string FormatBound(double value, int decimals) {
  // Room for the longest result: a double can have 309 digits before the point, and the sign, the
  // point and 30 decimals bring that to 341.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%10.*f", std::clamp(decimals, 0, 30), value);
  return buf;
}

// Blanks off the front until the first character is not a blank; blanks off the end while
// more than one character is left.
void TrimEntry(LString<80>& work) {
  std::string_view v = work.view();
  std::size_t first = 0;
  while (first < v.size() && v[first] == ' ') ++first;
  v.remove_prefix(first);
  while (v.size() > 1 && v.back() == ' ') v.remove_suffix(1);
  work = LString<80>(v);
}

// True when `entry` equals one of the items of the list; every item ends with '^'.
bool MatchesList(std::string_view syntax, std::string_view entry) {
  // For "A^B^" the items are A and B; text after the last '^' is never compared. A '^' at the
  // front, or two in a row, makes an empty item, which lets an empty entry through.
  std::size_t start = 0;
  for (std::size_t i = 0; i < syntax.size(); ++i) {
    if (syntax[i] != '^') continue;
    if (syntax.substr(start, i - start) == entry) return true;
    start = i + 1;
  }
  return false;
}

}  // namespace

Inputs::Inputs(plat::Machine& machine)
    : TitleLine(HeaderText), m_(machine) {}

// ---- screen helpers, rows and columns from 1 ----

void Inputs::GotoXY(int col, int row) { m_.screen.gotoRC(row - 1, col - 1); }
int Inputs::WhereX() const { return m_.screen.col() + 1; }
int Inputs::WhereY() const { return m_.screen.row() + 1; }
void Inputs::Write(std::string_view text) { m_.screen.write(text); }
void Inputs::WriteAt(int col, int row, std::string_view text) {
  GotoXY(col, row);
  Write(text);
}
void Inputs::ClrEol() { m_.screen.clearToEol(); }
void Inputs::ClrScr() { m_.screen.clear(); }

// Sets cells directly and leaves the cursor where it is, unlike Write. Text beyond the right edge
// is dropped, not wrapped.
void Inputs::PutText(int col, int row, std::string_view text) {
  plat::Screen& s = m_.screen;
  for (std::size_t i = 0; i < text.size(); ++i) {
    int c = col - 1 + static_cast<int>(i);
    if (c >= plat::Screen::Cols) break;
    s.setCell(row - 1, c, plat::Cell{static_cast<std::uint8_t>(text[i]), s.attr()});
  }
}

// ---- status row, beep, rule ----

void Inputs::Beep() { m_.tone(2000, 35); }

// Draws from the cursor, so the caller must place it first, as ShowHelp does.
void Inputs::DrawRule() { Write(std::string(79, '-')); }

void Inputs::ShowStatus(std::string_view message) {
  plat::Screen& s = m_.screen;
  int row = s.row(), col = s.col();
  // With the cursor on the status row itself, the screen moves up one row first, so that the text
  // there is not overwritten by the message.
  if (row == StatusRow - 1) s.scrollUp();
  WriteStatusRow(message);
  s.gotoRC(row, col);
}

// Neither scrolls nor moves the cursor. The rest of the row is blanked, so a short message leaves
// no tail of a longer one, and an empty message clears the row.
void Inputs::WriteStatusRow(std::string_view message) {
  plat::Screen& s = m_.screen;
  message = message.substr(0, plat::Screen::Cols);
  PutText(1, StatusRow, message);
  for (int c = static_cast<int>(message.size()); c < plat::Screen::Cols; ++c)
    s.setCell(StatusRow - 1, c, plat::Cell{' ', s.attr()});
}

// ---- the one-key prompt ----

[[noreturn]] void Inputs::EndProgram(bool clearScreen) {
  // The window is reset before clearing so that the whole screen is cleared and not just a part.
  if (clearScreen) {
    m_.screen.resetWindow();
    m_.screen.clear();
  }
  m_.present();
  // Leaves by exception, so callers never continue after this call and destructors on the way out
  // still run.
  throw plat::ProgramExit{0};
}

char Inputs::AskKey(std::string_view prompt) {
  Beep();
  plat::Screen& s = m_.screen;
  int row = s.row(), col = s.col();
  prompt = prompt.substr(0, plat::Screen::Cols);
  WriteStatusRow(prompt);
  // A prompt of 20 characters puts the cursor in column 23, two blanks after the text; a long
  // prompt stops it at the last column.
  GotoXY(std::min(static_cast<int>(prompt.size()) + 3, plat::Screen::Cols), StatusRow);
  plat::Key key;
  for (;;) {
    key = m_.readKey();
    // Any ordinary key ends the prompt, Esc and Return included. Extended keys are swallowed,
    // except F10, which ends the program.
    if (!key.extended) break;
    if (key.code == plat::scan::F10) EndProgram(true);
  }
  AnswerKey = Upper(static_cast<char>(key.code));
  WriteStatusRow("");
  s.gotoRC(row, col);
  return AnswerKey;
}

char Inputs::AskYesNo(std::string_view prompt) {
  // AskKey has already stored its result in AnswerKey when the second test reads it, so both tests
  // see the same key press. Any other key beeps and asks again.
  while (AskKey(prompt) != 'Y' && AnswerKey != 'N') {
  }
  return AnswerKey;
}

// ---- the field editor ----

std::string Inputs::SyntaxHint(std::string_view deflt, double min, double max, std::string_view syntax,
                               int decimals) {
  std::string hint;
  // Both bounds at zero mean that the field has no numeric range; Accepts uses the same rule.
  if (min != 0 || max != 0) {
    hint = "Syntax:  ";
    hint += FormatBound(min, decimals);
    hint += " .. ";
    hint += FormatBound(max, decimals);
    hint += ",  ";
  } else {
    hint = "Syntax: ";
  }
  hint += syntax;
  hint += "  Default: ";
  hint += deflt;
  return hint;
}

bool Inputs::Accepts(std::string_view entry, double min, double max, std::string_view syntax) {
  // Only a leading '@' switches the check off, while EditField hides the hint for an '@' anywhere
  // in the syntax.
  if (!syntax.empty() && syntax.front() == '@') return true;
  if (MatchesList(syntax, entry)) return true;
  double number = 0;
  // Reached when no list item matched, so list and range are alternatives. Both bounds are
  // included: with 1 to 5, "5" passes and "6" does not.
  return (min != 0 || max != 0) && ParseDecimal(entry, number) && min <= number && number <= max;
}

// Edits a copy in `work` and writes `value` only after an accepted Return, so Esc or a program end
// leaves it as it was. The outer loop draws the field and checks the entry; the inner loop handles
// one key per pass.
void Inputs::EditField(int row, std::string_view label, int labelCol, LString<80>& value, int valueCol,
                       int width, std::string_view deflt, double min, double max, std::string_view syntax,
                       int helpNo, int decimals) {
  label = label.substr(0, 40);
  deflt = deflt.substr(0, 16);
  syntax = syntax.substr(0, 80);
  width = std::clamp(width, 1, 80);
  const bool showHint = syntax.find('@') == std::string_view::npos;
  const std::string hint = showHint ? SyntaxHint(deflt, min, max, syntax, decimals) : std::string();

  if (!label.empty()) PutText(labelCol, row, label);
  LString<80> work = value.empty() ? LString<80>(deflt) : value;

  // Positions 0 to width - 1 must exist in `work`, since typing and showChar index it directly. It
  // only lengthens; a longer text is not cut.
  auto pad = [&] {
    if (work.size() < static_cast<std::size_t>(width)) work.resize(static_cast<std::size_t>(width));
  };
  auto showChar = [&](int p) {
    PutText(valueCol + p, row, std::string_view(&work.view()[static_cast<std::size_t>(p)], 1));
  };

  for (;;) {  // restart point: after a help text and after a syntax error
    int p = 0;
    if (showHint) ShowStatus(hint);
    pad();
    PutText(valueCol, row, work.view());

    bool restart = false;
    while (!restart) {
      GotoXY(valueCol + p, row);
      const plat::Key key = m_.readKey();
      if (!key.extended && key.code >= 32) {
        char c = static_cast<char>(key.code);
        work.set(static_cast<std::size_t>(p), UpperInput ? Upper(c) : c);
        showChar(p);
        // At the last position the cursor stays, so further typing replaces the last character.
        if (p < width - 1) ++p;
      } else if (key.isChar(13)) {
        break;  // Return: trim and check the entry
      } else if (key.isChar(27)) {
        return;  // Esc: value untouched, status row as it is
      } else if (key.isChar(3)) {
        EndProgram(false);
      } else if (key.isChar(8)) {
        // Steps left and blanks that character without pulling the rest along: "ABC" with the
        // cursor on C becomes "A C".
        if (p > 0) work.set(static_cast<std::size_t>(--p), ' ');
      } else if (key.extended) {  // other control codes are ignored
        switch (key.code) {
          case plat::scan::F1:
            ShowHelp(helpNo);
            // The break below leaves only the switch; this flag is what ends the inner loop and
            // brings the field and its hint back.
            restart = true;  // edits kept
            break;
          case plat::scan::F3:
            // Restores the default, not the value the field was opened with.
            work = deflt;
            pad();
            p = 0;
            PutText(valueCol, row, work.view());
            break;
          // EndProgram does not return, so control cannot fall into the next case.
          case plat::scan::F10: EndProgram(true);
          case plat::scan::Home: p = 0; break;
          case plat::scan::End: p = width - 1; break;
          case plat::scan::Left: if (p > 0) --p; break;
          case plat::scan::Right: if (p < width - 1) ++p; break;
          default: break;
        }
      }
      // Redraws the character under the cursor, which is how the blank set by Backspace gets on
      // the screen.
      if (!restart) showChar(p);
    }
    if (restart) continue;

    // A refused entry stays in `work` in its trimmed form, to be corrected; the restart pads it to
    // the width again.
    TrimEntry(work);
    if (Accepts(work.view(), min, max, syntax)) break;
    ShowStatus(SyntaxErrorText);
    Beep();
    // The pause keeps the message readable, because the restart writes the hint over it at once.
    m_.sleepMs(SyntaxErrorPauseMs);
  }

  // The check saw the trimmed entry; with TrimInput off the caller gets it filled up to the field
  // width.
  if (!TrimInput) pad();
  value = work;
  ShowStatus("");
}

// A failed conversion writes its notice at the cursor and returns 0, the same result as a valid
// zero.
double ValuErr(std::string_view text, Inputs& in) {
  double value = 0;
  if (ValuErrConvert(text, value)) return value;
  in.Write(" ValuErr ");
  return 0;
}

}  // namespace fp
