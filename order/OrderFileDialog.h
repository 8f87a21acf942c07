// The prompts around the order data file: DISK R and W, and the INPUT path.
#pragma once

#include "order/FieldPrg.h"

namespace fp {

// Asks for a name, reads the order file and offers the PROM calculation.
void ReadOrderFile(FieldPrg& s);
// Asks whether to save, then for a name, and writes the order file.
void WriteOrderFile(FieldPrg& s);

}  // namespace fp
