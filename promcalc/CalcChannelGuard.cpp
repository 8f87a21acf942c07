// Channel guard tables (step 8): only the heading line so far.
#include "promcalc/Steps.h"

namespace fp {

void CalcChannelGuard(CalcContext& ctx) {
  ctx.out.line("- CHANNEL GUARD DEFINITION");
}

}  // namespace fp
