/*
 * Translates single settings of a personality into bytes of its action block and back, leaving the
 * reading and writing of the block to the caller. Flags, decoding byte and admissions use the same
 * masks in both directions, so changing a mask changes encoder and decoder together. The timer
 * encoders fit the function parameter of ScaledText, which tries texts until one encodes to the
 * byte again. Action codes are chosen from all the facts at once; only the PDE code is read back,
 * to SIL.
 */
#include "codec/ActionBlock.h"

#include <cmath>
#include <cstdio>

#include "codec/Numbers.h"
#include "text/Convert.h"

namespace fp {

namespace {
constexpr std::uint8_t FirstPersonality = 0x40, DtmModeFlag = 0x80;
constexpr std::uint8_t WithoutPrivacy = 0xC7, WithPrivacy = 0x02;
constexpr std::uint8_t MatBit = 0x40, MacBit = 0x80, HutBit = 0x08;
constexpr std::uint8_t NeedsPlug = 0x80;
constexpr std::uint8_t SilentCode = 0xAF, SignalledCode = 0xB9;
}  // namespace

std::uint8_t EncodeBlockFlags(int personality, std::string_view dtmMode) {
  return static_cast<std::uint8_t>((personality == 0 ? FirstPersonality : 0) | (dtmMode == "Y" ? DtmModeFlag : 0));
}

std::string DecodeDtmMode(std::uint8_t flags) { return std::string(1, (flags & DtmModeFlag) ? 'Y' : 'N'); }

std::uint8_t EncodeDecoding(bool decoding, std::string_view pri, std::string_view mat,
                            std::string_view mac, bool hut) {
  if (!decoding) return NoDecoding;
  // The bits are ORed in, so "Y" for MAT or MAC changes nothing in C7H, while 02H with MAT, MAC
  // and HUT becomes CAH.
  std::uint8_t v = pri == "N" ? WithoutPrivacy : WithPrivacy;
  if (mat == "Y") v |= MatBit;
  if (mac == "Y") v |= MacBit;
  if (hut) v |= HutBit;
  return v;
}

Privacy DecodeDecoding(std::uint8_t byte) {
  // Bit 0 is set only without privacy (C7H); 02H with privacy leaves it clear.
  Privacy p;
  p.pri = (byte & 0x01) ? 'N' : 'Y';
  // MAT and MAC stay unset here because C7H holds their bits whatever was entered. NoDecoding
  // (D5H) also has bit 0 set and reads as PRI "N".
  if (byte & 0x01) return p;
  p.mat = std::string(1, (byte & MatBit) ? 'Y' : 'N');
  p.mac = std::string(1, (byte & MacBit) ? 'Y' : 'N');
  return p;
}

std::uint8_t EncodeAdmission(std::uint8_t digit, std::string_view plg) {
  return static_cast<std::uint8_t>(digit + (plg == "Y" ? NeedsPlug : 0));
}

Admission DecodeAdmission(std::uint8_t byte) {
  Admission a;
  a.plg = std::string(1, (byte & NeedsPlug) ? 'Y' : 'N');
  const unsigned digit = byte & ~NeedsPlug & 0xFF;
  // 8FH gives PLG "Y" without a digit, 85H gives PLG "Y" and digit 5.
  if (digit != NoAdmission) a.digit = digit;
  return a;
}

std::uint8_t EncodeRti(double seconds) { return Low8(RoundHalfAway(10 * seconds)); }
std::uint8_t EncodeAct(double seconds) { return Low8(WholePart(100 * seconds + 0.5)); }

std::string ScaledText(std::uint8_t byte, int scale, std::uint8_t (*encode)(double)) {
  // For byte 15 at scale 10, "2" encodes to 20 and is passed over, then "1.5" gives 15 and is
  // returned.
  for (int decimals = 0; decimals <= 2; ++decimals) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(byte) / scale);
    double back = 0;
    ValuErrConvert(buf, back);
    if (encode(back) == byte && std::string(buf).size() <= 4) return buf;
  }
  return std::to_string(static_cast<long>(byte) / scale);
}

ActionCodes EncodeActionCodes(const ActionFacts& f) {
  ActionCodes out;
  auto& code = out.code;
  const bool silent = f.sil == "N";
  // Any SIL but "N", even an empty one, takes B9H.
  const std::uint8_t pdeCode = silent ? SilentCode : SignalledCode;

  if (!f.inUse[Tg::DEC]) code[0] = 0x00;
  else if (f.bzv) code[0] = f.decHasZ ? 0x40 : 0x9F;
  else code[0] = f.inUse[Tg::AC1] ? 0x9F : 0x1F;

  if (!f.inUse[Tg::PDE]) code[1] = 0x00;
  else if (f.bzv) code[1] = f.pdeHasZ ? 0x41 : pdeCode;
  else if (!f.inUse[Tg::AC2]) {
    code[1] = 0x2F;
    // The code is 2FH whatever SIL says, so this flag alone reports the clash; the BZV branch
    // never sets it.
    out.silWithoutAc2 = f.sil == "Y";
  } else code[1] = pdeCode;

  code[2] = !f.inUse[Tg::CLD] ? 0x00 : (f.inUse[Tg::AC3] ? 0xB3 : 0x33);
  code[3] = f.inUse[Tg::ADE] ? 0x3B : 0x00;
  return out;
}

std::optional<std::string> DecodeSil(std::uint8_t code2) {
  if (code2 == SignalledCode) return std::string("Y");
  if (code2 == SilentCode) return std::string("N");
  return std::nullopt;
}

}  // namespace fp
