#include "order/EnterOrder.h"

namespace fp {

void EnterOrder(FieldPrg& s) { s.in.AnswerKey = 'M'; }

}  // namespace fp
