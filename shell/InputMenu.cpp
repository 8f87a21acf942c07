#include "order/OrderDefaults.h"
#include "shell/Shell.h"

namespace fp {

void InputMenu(FieldPrg& s, const ShellActions& act) {
  if (s.in.AskKey("INPUT:   use default values?   (Y/N)") == 'Y') {
    // A second Y in the same run keeps the order entered before.
    if (!s.OrderPresent) LoadDefaults(s);
  } else {
    act.ReadOrderFile(s);
  }
  if (!s.OrderPresent) return;  // no order was read

  act.EnterOrder(s);
  if (s.in.AnswerKey == 'M') return;  // left with Menu: nothing saved or computed
  act.WriteOrderFile(s);
  act.RunPromCalculation(s);
  act.PutPromData(s);
}

}  // namespace fp
