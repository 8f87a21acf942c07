// The order entry screens: comments, general, channels, then each personality.
#pragma once

#include "order/FieldPrg.h"

namespace fp {

// Returns with AnswerKey 'M' when the user left with Menu; otherwise the entry is complete.
void EnterOrder(FieldPrg& s);

}  // namespace fp
