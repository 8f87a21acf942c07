/*
 * The image is reset together with the order, so no earlier image remains.
 */
#include "order/OrderDefaults.h"

namespace fp {

void LoadDefaults(FieldPrg& s) {
  s.prom = PromImage{};
  LoadDefaults(s.order, s.prod);
  s.OrderPresent = true;
}

}  // namespace fp
