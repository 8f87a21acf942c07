// Action table (step 7): only the heading line so far.
#include "promcalc/Steps.h"

namespace fp {

void CalcActionTable(CalcContext& ctx) {
  ctx.out.line("- ACTION TABLE");
}

}  // namespace fp
