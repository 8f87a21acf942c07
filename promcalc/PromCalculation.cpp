#include "promcalc/PromCalculation.h"

#include "promcalc/Steps.h"

namespace fp {

CalcResult PromCalculation(OrderRecord& order, const ProductionData& prod, PromImage& image,
                           Reporter& out) {
  CalcContext ctx(order, prod, image, out);
  CalcGeneral(ctx);
  CalcEnvironment(ctx);
  CalcKeyboard(ctx);
  CalcAudio(ctx);
  CalcChannels(ctx);
  CalcTelegrams(ctx);
  CalcActionTable(ctx);
  CalcChannelGuard(ctx);
  CalcBakIdMfg(ctx);
  // Whatever the steps wrote, the image leaves the calculation with its sum zero.
  StoreChecksum(image);
  return CalcResult{ctx.RefCrystal};
}

}  // namespace fp
