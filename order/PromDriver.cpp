#include "order/PromDriver.h"

namespace fp {

void RunPromCalculation(FieldPrg&) {}

}  // namespace fp
