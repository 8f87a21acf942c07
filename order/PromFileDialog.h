// The prompts around the image file: DISK G and P, and the INPUT path.
#pragma once

#include "order/FieldPrg.h"

namespace fp {

// Asks for a name and reads the image file into PromImage.
void GetPromData(FieldPrg& s);
// Asks whether to save, then for a name, and writes PromImage to the image file.
void PutPromData(FieldPrg& s);

}  // namespace fp
