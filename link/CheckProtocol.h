// What the bench check (`loadlink --check`) needs of the PONTO box: the line settings of both
// models, and the first harmless question: the box's initialisation answered, then reads of
// 16 bytes (the radio's first bytes and its identity); nothing is written.
#pragma once

#include "check/BenchCheck.h"

namespace loadlink {

fp::check::Protocol CheckProtocol();

}  // namespace loadlink
