#include "shell/Shell.h"

namespace fp {

void DiskMenu(FieldPrg& s, const ShellActions& act) {
  switch (s.in.AskKey("DISK: (R)ead/(W)rite orderdata, (G)et/(P)ut promdata or (M)enu ?")) {
    case 'R': act.ReadOrderFile(s); break;
    case 'W': act.WriteOrderFile(s); break;
    case 'G':
      ClearPromImage(s);  // a short or unreadable file leaves no bytes of the old image
      act.GetPromData(s);
      break;
    case 'P': act.PutPromData(s); break;
    default: break;  // M or any other key
  }
}

}  // namespace fp
