#include "order/OrderFileDialog.h"

namespace fp {

void ReadOrderFile(FieldPrg&) {}
void WriteOrderFile(FieldPrg&) {}

}  // namespace fp
