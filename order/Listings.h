// The listings of the order and of the PROM image, on the printer or the screen.
#pragma once

#include "order/FieldPrg.h"

namespace fp {

// The whole dialogue of main menu L: printer or screen, then order or PROM listings.
void Listings(FieldPrg& s);

}  // namespace fp
