#include "order/PromFileDialog.h"

namespace fp {

void GetPromData(FieldPrg&) {}
void PutPromData(FieldPrg&) {}

}  // namespace fp
