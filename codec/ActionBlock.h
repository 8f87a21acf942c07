// The bytes of a personality's 40-byte action block (0700H on, offsets in img::action::blk):
// the flags, the decoding byte, admissions, timers and the action codes of DEC, PDE, CLD and
// ADE, each encoding beside its decoding.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "image/PromImage.h"
#include "orderdata/OrderRecord.h"

namespace fp {

// The list bytes of the block, in the order of the list page: the low byte of the telegram's
// list address, 00H without one. TOF's list stands at 14H when TOF has one, TOE's at 15H
// otherwise (then 14H, or 15H, is 00H).
struct ListByte {
  int telegram;
  std::size_t at;
};
inline constexpr std::array<ListByte, 15> ListBytes = {{
    {Tg::ENC, img::action::blk::ListEnc}, {Tg::SNC, img::action::blk::ListSnc},
    {Tg::TNC, img::action::blk::ListTnc}, {Tg::TOF, img::action::blk::ListTof},
    {Tg::TOE, img::action::blk::ListToe}, {Tg::AC1, img::action::blk::ListAc1},
    {Tg::AC2, img::action::blk::ListAc2}, {Tg::AC3, img::action::blk::ListAc3},
    {Tg::HUT, img::action::blk::ListHut}, {Tg::BYE, img::action::blk::ListBye},
    {Tg::DTM, img::action::blk::ListDtm}, {Tg::DEC, img::action::blk::ListDec},
    {Tg::PDE, img::action::blk::ListPde}, {Tg::CLD, img::action::blk::ListCld},
    {Tg::ADE, img::action::blk::ListAde},
}};
// The bytes of action codes 1 to 4.
inline constexpr std::array<std::size_t, 4> ActionCodeBytes = {
    img::action::blk::ActionCode1, img::action::blk::ActionCode2, img::action::blk::ActionCode3,
    img::action::blk::ActionCode4};

// 00H: 40H for personality 0, 80H for DTM mode "Y".
std::uint8_t EncodeBlockFlags(int personality, std::string_view dtmMode);
// The DTM mode a flags byte stands for.
std::string DecodeDtmMode(std::uint8_t flags);

// FFH for "N" in CCT, IDT, RTI, REP, ACT and the break-down times.
constexpr std::uint8_t NoBlockValue = 0xFF;

// 07H: D5H when the personality has no DEC or PDE; otherwise C7H without privacy (the MAT
// and MAC bits always on) or 02H with it, MAT 40H, MAC 80H and HUT 08H each set (never added).
constexpr std::uint8_t NoDecoding = 0xD5;
std::uint8_t EncodeDecoding(bool decoding, std::string_view pri, std::string_view mat,
                            std::string_view mac, bool hut);
// PRI of a decoding byte, and MAT and MAC where the byte shows them (with privacy only).
struct Privacy {
  std::string pri;
  std::optional<std::string> mat, mac;
};
Privacy DecodeDecoding(std::uint8_t byte);

// 0AH, 0DH, 0EH (PTA, TKA, SKA): the digit's value (0FH for "N") + 80H when a codeplug is
// needed (PLG "Y").
constexpr std::uint8_t NoAdmission = 0x0F;
std::uint8_t EncodeAdmission(std::uint8_t digit, std::string_view plg);
struct Admission {
  std::optional<unsigned> digit;  // nothing for "N"
  std::string plg;
};
Admission DecodeAdmission(std::uint8_t byte);

// 0FH RTI in tenths, rounded halves away; 12H ACT in hundredths, whole part of + 0.5.
std::uint8_t EncodeRti(double seconds);
std::uint8_t EncodeAct(double seconds);
// The shortest text (up to two decimals, at most four characters) that a number field reads
// back as the byte through that encoding; the whole part of byte / scale otherwise.
std::string ScaledText(std::uint8_t byte, int scale, std::uint8_t (*encode)(double));

// Action codes 1 to 4 (1AH DEC, 1DH PDE, 20H CLD, 23H ADE) of a personality: 00H for a
// telegram out of use. DEC: BZV 40H with a digit "Z", else 9FH; others 9FH with AC1, else
// 1FH. PDE: BZV 41H with a "Z", else AFH (SIL "N") or B9H; others 2FH without AC2, else AFH
// or B9H. CLD: B3H with AC3, else 33H. ADE: 3BH.
struct ActionFacts {
  bool bzv = false;
  std::array<bool, TelegramCount> inUse{};
  bool decHasZ = false, pdeHasZ = false;
  std::string_view sil;
};
struct ActionCodes {
  std::array<std::uint8_t, 4> code{};
  bool silWithoutAc2 = false;  // PDE in use without AC2 and SIL "Y": an invalid combination
};
ActionCodes EncodeActionCodes(const ActionFacts& facts);
// The SIL action code 2 shows: "Y" for B9H, "N" for AFH, nothing for another byte.
std::optional<std::string> DecodeSil(std::uint8_t code2);

}  // namespace fp
