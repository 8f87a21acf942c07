// What the bench check (`burnunit --check`) needs of the service bus: its line setting, the
// lines the control box shows, and the first harmless question: the bus set up, the radio's
// grant of the first frame, and PROM reads of the radio's identity (nothing is written).
#pragma once

#include "check/BenchCheck.h"

namespace burn {

fp::check::Protocol CheckProtocol();

}  // namespace burn
