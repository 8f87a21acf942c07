// The 40-byte action block of a personality back to its settings.
#pragma once

#include "decode/DecodeWork.h"

namespace fp::dec {

// Address and status digits, privacy, break-down times, admissions, timers, ACT, ACE, DTM
// mode and SIL of personality j (in use). Runs after its telegrams are decoded: which of
// them are in use decides what some bytes mean.
void DecodeActionBlock(DecodeWork& w, int j);

}  // namespace fp::dec
