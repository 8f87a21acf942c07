#include "order/OrderDefaults.h"
#include "shell/Shell.h"

namespace fp {

namespace {
constexpr std::size_t TitleLineLength = 79;  // one short of the screen width
}

void ComposeTitleLine(FieldPrg& s) {
  std::string title = "RZN6000: Software WJ-";
  title += Revision;
  title += "    WJ Field Programmer.";
  title.resize(TitleLineLength, ' ');
  s.in.TitleLine = title;
}

void StartUp(FieldPrg& s) {
  s.in.TrimInput = true;
  s.in.UpperInput = true;
  s.in.TitleLine = Inputs::HeaderText;  // what a help text on the first SETUP screen restores
  SetupStartUpWork(s);
  ComposeTitleLine(s);
  s.in.TrimInput = true;
  s.in.UpperInput = true;
  LoadDefaults(s);
  s.FileName = "        ";
  s.OrderPresent = false;  // the defaults loaded so far do not count as an order
}

int RunFieldPrg(FieldPrg& s, const ShellOptions& options) {
  ShowTitleScreen(s);
  for (const std::string& note : options.startNotes) s.in.AskKey(note);
  StartUp(s);
  MainMenu(s, options);
  s.in.ClrScr();
  s.in.WriteAt(1, 1, TerminatedText);
  s.in.GotoXY(1, 2);
  s.machine().present();
  return 0;
}

}  // namespace fp
