// The default order of the program: loaded at start-up, by INPUT and before an order file is read.
#pragma once

#include "order/FieldPrg.h"

namespace fp {

// Clears the PROM image (all 0xFF), sets the whole order to its defaults (Fnr from the
// production data as it is now; the channel marks are kept) and sets OrderPresent.
void LoadDefaults(FieldPrg& s);

}  // namespace fp
