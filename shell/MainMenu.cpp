#include "shell/Shell.h"

namespace fp {

void DrawMainMenu(FieldPrg& s) {
  Inputs& in = s.in;
  in.ClrScr();
  in.WriteAt(1, 1, in.TitleLine);
  in.GotoXY(1, 2);
  in.DrawRule();
  in.WriteAt(35, 10, "MAIN  MENU");
  in.WriteAt(34, 11, "------------");
  in.WriteAt(5, 22, "When you are in \"(E)nter data\" you can call HELP by pressing <F1>.");
  in.WriteAt(5, 23, "You can also leave the program by pressing <F10>.");
  in.GotoXY(1, 24);
  in.DrawRule();
}

void MainMenu(FieldPrg& s, const ShellOptions& options) {
  const ShellActions& act = options.actions;
  for (;;) {
    DrawMainMenu(s);
    const char choice = s.in.AskKey("(E)nter data, (D)isk I/O, (L)ists, (C)odeplug, (S)etup, (T)ransfer, (Q)uit ?");
    switch (choice) {
      case 'E': InputMenu(s, act); break;
      case 'D': DiskMenu(s, act); break;
      case 'L': act.Listings(s); break;
      case 'C': act.CodeplugMenu(s); break;
      case 'S': SetupDialog(s); break;
      case 'T': TransferMenu(s, options); break;
      default: break;  // Q, or a key not offered: the menu is drawn again
    }
    // Only Q at the main menu ends the run: a Q typed as the answer to some question inside
    // an action (a sub-menu, "Hit any key.") does not, so no order is lost by a stray key.
    if (choice == 'Q') return;
  }
}

}  // namespace fp
