#include "order/Listings.h"

namespace fp {

void Listings(FieldPrg&) {}

}  // namespace fp
