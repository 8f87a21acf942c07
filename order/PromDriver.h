// Runs the PROM calculation on the program's order and image, with its progress lines and
// messages shown on the screen.
#pragma once

#include "order/FieldPrg.h"

namespace fp {

void RunPromCalculation(FieldPrg& s);

}  // namespace fp
