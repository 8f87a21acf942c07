// The listings of the order and of the PROM image, on the printer or the screen.
#pragma once

#include "order/FieldPrg.h"

namespace fp {

void Listings(FieldPrg& s);

}  // namespace fp
