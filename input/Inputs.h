// The field-input unit of fieldprg: the one-line field editor, the one-key prompt, the status
// row, the beep, the rule and the help display, with the switches that steer them.
//
// Rows and columns count from 1 here (row 25 is the status row); the platform screen counts
// from 0, and this unit converts at its edge.
//
// F10 at any prompt or field (after clearing the screen), and Ctrl-C in a field (leaving the
// screen as it is), end the program: they throw plat::ProgramExit{0}, which the program's main
// catches once the terminal is given back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/Convert.h"
#include "text/Revision.h"
#include "text/LString.h"
#include "platform/Machine.h"

namespace fp {

class Inputs {
 public:
  explicit Inputs(plat::Machine& machine);

  // The switches and the last key, shared with the whole program.
  char AnswerKey = 0;        // the last key of AskKey, upper-cased (and the key that closed a help)
  bool TrimInput = true;     // true: entries come back without trailing blanks
  bool UpperInput = true;    // true: a-z typed become A-Z
  LString<80> TitleLine;     // redrawn on row 1 after a help text

  // Where HELP.DAT is looked for after the current directory: helpDataDir (the package's
  // data folder as the program names it), then helpPackageDir, share/rzn6000 beside the
  // folder of the running program (as installed anywhere, and in the build tree).
  std::string helpDataDir;
  std::string helpPackageDir = DefaultHelpDataDir();
  static std::string DefaultHelpDataDir();

  // The field editor. Value is changed only when an entry is accepted.
  void EditField(int row, std::string_view label, int labelCol, LString<80>& value, int valueCol,
                 int width, std::string_view deflt, double min, double max, std::string_view syntax,
                 int helpNo, int decimals);
  // Same for any field of the order record: the accepted entry is cut to the field's length.
  template <std::size_t N>
  void EditField(int row, std::string_view label, int labelCol, LString<N>& value, int valueCol,
                 int width, std::string_view deflt, double min, double max, std::string_view syntax,
                 int helpNo, int decimals) {
    LString<80> work(value.view());
    EditField(row, label, labelCol, work, valueCol, width, deflt, min, max, syntax, helpNo, decimals);
    value = work.view();
  }

  // Beeps, shows the prompt on row 25 and waits for one key (extended keys ignored, F10 ends
  // the program); returns it upper-cased and stores it in AnswerKey.
  char AskKey(std::string_view prompt);

  // Asks the prompt again until the answer is Y or N; returns that answer.
  char AskYesNo(std::string_view prompt);

  // Writes the message on row 25 (the empty text clears the row); the cursor stays.
  void ShowStatus(std::string_view message);

  void Beep();      // 2000 Hz for 35 ms
  void DrawRule();  // 79 '-' from the cursor

  // Help text number helpNo from HELP.DAT over rows 1 and 2, until a key.
  void ShowHelp(int helpNo);

  // Screen helpers in the unit's coordinates (from 1).
  void GotoXY(int col, int row);
  int WhereX() const;
  int WhereY() const;
  void Write(std::string_view text);      // at the cursor
  void WriteAt(int col, int row, std::string_view text);
  void ClrEol();
  void ClrScr();

  plat::Machine& machine() { return m_; }
  plat::Screen& screen() { return m_.screen; }

  // The text ShowHelp shows for helpNo: the entry of the first readable HELP.DAT (current
  // directory, helpDataDir, helpPackageDir), or NoHelpText.
  std::string HelpText(int helpNo) const;
  // Where HELP.DAT is looked for, in order, and the line that names those folders.
  std::vector<std::string> HelpFilePlaces() const;
  std::string HelpFileMissingText() const;

  // The status-row hint of a field, and the test of an entry (already trimmed) against the
  // field's syntax list and range.
  static std::string SyntaxHint(std::string_view deflt, double min, double max, std::string_view syntax,
                                int decimals);
  static bool Accepts(std::string_view entry, double min, double max, std::string_view syntax);

  // TitleLine until the program composes its title.
  static constexpr std::string_view HeaderText = "Inputs: field input unit of WJ Field Programmer, rev. " RZN_REVISION;
  static constexpr std::string_view NoHelpText = "- no additional information available -";

 private:
  void PutText(int col, int row, std::string_view text);  // cells only, cut at column 80
  void WriteStatusRow(std::string_view message);           // row 25, rest of the row cleared
  [[noreturn]] void EndProgram(bool clearScreen);

  struct HelpLookup {
    std::string text;
    bool fileRead;  // a HELP.DAT was read (with or without the entry)
  };
  HelpLookup LookUpHelp(int helpNo) const;

  plat::Machine& m_;
  bool helpFileMissingShown_ = false;  // said once in a run
};

// ValuErr of the field editor: the text converted as text/Convert.h's ValuErrConvert; a text
// that does not convert gives 0 and writes " ValuErr " at the cursor.
double ValuErr(std::string_view text, Inputs& in);

}  // namespace fp
