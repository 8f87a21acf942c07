/*
 * Blanks the PROM image in place, so that nothing of an earlier one remains.
 */
#include "shell/Shell.h"

namespace fp {

void ClearPromImage(FieldPrg& s) { s.prom.bytes.fill(0xFF); }

}  // namespace fp
