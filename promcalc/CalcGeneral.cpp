// Step 1: the calculation heading, a cleared image and the general definitions 0000H-001FH.
#include "codec/General.h"
#include "promcalc/PromCalculation.h"
#include "promcalc/Steps.h"

namespace fp {

// Has to run before the other steps: it clears the whole image, which would wipe out anything they
// had written.
void CalcGeneral(CalcContext& ctx) {
  ctx.out.clearScreen();
  ctx.out.line("*** PROMCALCULATIONS RZN6000-Package WJ ***");
  ctx.out.line("");
  ctx.out.line("- GENERAL DEFINITIONS");

  PromImage& p = ctx.prom;
  const OrderRecord& o = ctx.order;
  p.clear();

  namespace g = img::gen;
  p.set8(g::Option, EncodeOptionH(o.OptH.view()));
  const char lastDigit = SoftwareRevision.back();
  // Works only while the revision text ends in a decimal digit; a final "7" gives 87H.
  p.set8(g::Revision, static_cast<std::uint8_t>(0x80 + (lastDigit - '0')));
  // Holds zero until the real checksum is written, after all other bytes are final.
  p.set8(g::Checksum, 0x00);
  // Stored high byte first: 1000 becomes 03H, E8H.
  p.set16be(g::CodeplugNumber, static_cast<std::uint16_t>(ctx.Rounded(o.CNU, "CNU") & 0xFFFF));
  p.set8(g::RadioOwn, 0x00);
  p.setPointer(g::PtrEnvironment, img::Environment);
  p.setPointer(g::PtrKeyboard, img::KeyHeader);
  p.setPointer(g::PtrChannels, img::Channels);
  p.setPointer(g::PtrAudio, img::Audio);
  p.setPointer(g::PtrAction, img::Action);
  p.setPointer(g::PtrManufact, img::Manufact);
}

}  // namespace fp
