// The PROM calculation: rebuilds the whole personality-PROM image from the order.
#pragma once

#include <string_view>

#include "orderdata/OrderRecord.h"
#include "orderdata/Production.h"
#include "image/PromImage.h"
#include "text/Revision.h"
#include "promcalc/Reporter.h"

namespace fp {

// The software revision of the package; its last digit goes into the image (0001H).
constexpr std::string_view SoftwareRevision = Revision;

struct CalcResult {
  double RefCrystal;  // the reference crystal chosen, in MHz (7.4 or 7.375)
};

// Runs the nine steps in order on an image cleared to FFH: general definitions, environment,
// keyboard, audio, channels and synthesizer, telegrams, action table, channel guard, BAK and
// manufacture data; the checksum at 0002H is the last write. Writes the derived values of the
// order (TNo, tone lists, channel marks); reports through `out` and never stops on an error.
// (fieldprg sets OrderPresent afterwards: RunPromCalculation.)
CalcResult PromCalculation(OrderRecord& order, const ProductionData& prod, PromImage& image,
                           Reporter& out);

}  // namespace fp
