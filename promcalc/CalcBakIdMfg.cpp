// BAK table, manufacture data (step 9): only the heading line so far.
#include "promcalc/Steps.h"

namespace fp {

void CalcBakIdMfg(CalcContext& ctx) {
  ctx.out.line("- BAK/ID/MFG-QC-SERVICE");
}

}  // namespace fp
