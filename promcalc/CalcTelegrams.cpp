// Telegram page, telegram lists (step 6): only the heading line so far.
#include "promcalc/Steps.h"

namespace fp {

void CalcTelegrams(CalcContext& ctx) {
  ctx.out.line("- TELEGRAMS");
}

}  // namespace fp
