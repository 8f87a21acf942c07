// The order record: the wanted configuration of one radio, held as the texts entered.
//
// Every field carries the three-letter key under which the order data file stores it, and
// holds exactly the characters typed or read, cut to the field's maximum length. Nothing is
// converted on storing; the PROM calculation converts the texts when it builds the image.
// Recurring values: "N" not used / none / no, "Y" yes, "S" standard (for a telegram the value
// of its personality, for a personality the standard value of its tone system).
//
// Numbering: channel slots are numbered 1 to 99 and stored in Channels[0..98] (Channel(no)
// takes the number); personalities 0 to 3 are Sps[0..3]; the 21 telegrams of a personality
// are Tel[Tg::ENC] .. Tel[Tg::FDE]; telegram digits 1 to 16 are Dig[0..15].
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "text/LString.h"
#include "orderdata/Production.h"

namespace fp {

constexpr int ChannelCount = 99;    // channel slots 1..99
constexpr int SpsCount = 4;         // system personalities 0..3
constexpr int TelegramCount = 21;   // telegrams per personality
constexpr int DigitCount = 16;      // signal digits per telegram
constexpr int ToneListSize = 15;    // positions 1..15 of each tone list

// A frequency entered or read as text is stored as the converted number plus one tenth of a
// hertz, so that 450.125 never lies just below its decimal value when later truncated.
constexpr double FrequencyOffset = 0.0000001;

// The telegrams of a personality, in their fixed order (also the order of the order file and
// of the listing). Tg::ENC .. Tg::FDE index SpsSlot::Tel.
struct Tg {
  enum Key : int {
    ENC, SNC, TNC, TOF, TOE, AC1, AC2, AC3, HUT, BYE, DTM,
    STF, TTF, FTF, DEC, PDE, CLD, ADE, SDE, TDE, FDE
  };
};
// The key of each telegram, by Tg index: "ENC", "SNC", ... "FDE".
inline constexpr std::array<std::string_view, TelegramCount> TelegramKeys = {
    "ENC", "SNC", "TNC", "TOF", "TOE", "AC1", "AC2", "AC3", "HUT", "BYE", "DTM",
    "STF", "TTF", "FTF", "DEC", "PDE", "CLD", "ADE", "SDE", "TDE", "FDE"};

// One signalling telegram. The digits in use are contiguous from digit 1.
struct Telegram {
  // Signal digits (digit codes) in sending order; Dig[0] is digit 1. Digit 1 "N" means the
  // telegram is not in use; a digit 1 naming another telegram ("SNC") is a reference to it.
  std::array<LString<3>, DigitCount> Dig{"N"};
  LString<3> TON{"S"};   // tone system: "S" (of the personality), "ZV1" "ZV2" "ZV3" "CCI" "EEA" "VDE" "BZV" "BEE" "DTM"
  LString<4> PRE{"S"};   // preamble: "S", "N" or 10..2540
  LString<4> DUR{"S"};   // duration: "S" or 10..2540
  LString<3> Fol1{"N"};  // first follow-on: "N" or a telegram key ("SDE"; "STF", "TTF")
  LString<4> Pre1{"S"};  // preamble of the first follow-on: "S", "N", "2" or 10..2540
  LString<4> Dur1{"S"};  // duration of the first follow-on: "S" or 10..2540
  LString<3> Fol2{"N"};  // second follow-on, as Fol1 (only counts when Fol1 is not "N")
  LString<4> Pre2{"S"};  // as Pre1
  LString<4> Dur2{"S"};  // as Dur1

  bool InUse() const { return Dig[0] != "N"; }
  bool HasFol1() const { return Fol1 != "N"; }
  bool HasFol2() const { return HasFol1() && Fol2 != "N"; }
  bool operator==(const Telegram&) const = default;
};

// Takes a telegram out of use: digit 1 "N", digits 2-16 empty, TON/PRE/DUR "S", both
// follow-ons "N" with their preamble and duration "S".
void ResetTelegram(Telegram& t);

// One system personality with its 21 telegrams. Defaults are those of LoadDefaults, except the
// in-use flag, which LoadDefaults sets to "Y" for personality 0.
struct SpsSlot {
  LString<1> SPS{"N"};     // personality in use: "Y" or "N"
  LString<1> ADI{"0"};     // address digits "0".."7" ("0".."3" with CbType 3 or 5)
  LString<1> SDI{"0"};     // status digits "0".."2" ("0".."1" with CbType 3 or 5)
  LString<1> PRI{"N"};     // privacy "Y"/"N"
  LString<3> PriBDT{"N"};  // privacy break-down time (",BDT=" of the PRI line): "N" or 0..254
  LString<1> MAT{"Y"};     // ",MAT=" of the PRI line: "Y"/"N"
  LString<1> MAC{"Y"};     // ",MAC=" of the PRI line: "Y"/"N"
  LString<1> PTA{"0"};     // push-to-talk admission "0".."3" or "N"
  LString<1> PtaPLG{"N"};  // codeplug needed for PTA (",PLG=" of the PTA line): "Y"/"N"
  LString<1> TKA{"0"};     // tone-key admission "0".."3" or "N"
  LString<1> TkaPLG{"N"};  // codeplug needed for TKA: "Y"/"N"
  LString<1> SKA{"0"};     // second tone-key admission "0".."3" or "N"
  LString<1> SkaPLG{"N"};  // codeplug needed for SKA: "Y"/"N"
  LString<3> CCT{"N"};     // carrier control timer: "N" or 1..254
  LString<3> TON{"N"};     // tone system: "ZV1" "ZV2" "ZV3" "CCI" "EEA" "BZV" "BEE" "VDE" "DTM" or "N"
  LString<4> PRE{"S"};     // preamble time: "S", "N" or 10..2540
  LString<4> DUR{"S"};     // duration: "S" or 10..2540
  LString<1> BAS{"N"};     // base set-up "Y"/"N" (BZV and BEE only)
  LString<2> PAU{"3"};     // pause 1..15
  LString<1> DtmMode{"N"}; // DTM mode enable (",DTM=" of the TON line): "Y"/"N"
  LString<1> GRP{"N"};     // group digit "0".."9", "A".."F" or "N"
  LString<8> POS{"N"};     // positions of the group digit: "N" or digits "1".."8"
  LString<3> GrpBDT{"3"};  // group break-down time (",BDT=" of the GRP line): "N" or 0..254
  LString<3> IDT{"N"};     // ",IDT=" of the TOE line: "N" or 1..254
  LString<4> ACT{"0.15"};  // ACT: 0..2.5
  LString<1> SIL{"N"};     // ",SIL=" of the PDE line: "Y"/"N"
  LString<2> REP{"0"};     // ",REP=" of the ADE line: 0..15
  LString<4> RTI{"1.0"};   // ",RTI=" of the ADE line: 0..25.4
  LString<6> ACE{"N"};     // ",ACE=" of the ADE line: any text
  std::array<Telegram, TelegramCount> Tel{};  // by Tg index, all out of use by default

  bool InUse() const { return SPS == "Y"; }
  bool operator==(const SpsSlot&) const = default;
};

// One channel slot. The slots in use are contiguous from slot 1.
struct ChannelSlot {
  LString<2> CHF{"N"};   // channel number "1".."99"; "N" marks the slot not in use
  double TXF = 0;        // transmit frequency in MHz (stored with FrequencyOffset added)
  double RXF = 0;        // receive frequency in MHz (as TXF)
  LString<6> CGE{"N"};   // channel-guard encoder: tone code, "CS", "N" or a tone 67.0..210.7
  LString<6> CGD{"N"};   // channel-guard decoder, as CGE
  bool POW = false;      // power (screen column "PWR")
  bool PLG = false;      // codeplug needed
  int SPS = 0;           // personality of the channel, 0..3 (an order file can bring 0..9)
  // Derived, not in the order file: set by the PROM calculation.
  int TNo = 0;               // technical number 0..255
  LString<1> CgeMark{" "};   // tone code of CGE ("0".."E", "F" no tone); blank when cleared
  LString<1> CgdMark{" "};   // tone code of CGD, as CgeMark

  bool InUse() const { return CHF != "N"; }
  bool operator==(const ChannelSlot&) const = default;
};

struct OrderRecord {
  // General part, in the order of the order file.
  LString<240> Txt;             // comment: three lines of 80 characters joined, trailing blanks removed
  LString<12> Fnr;              // serial number, default "F" + ProdYear[2] + ProdWeek + "6M000001"
  LString<13> TYP{"RZN6112S25CxL"};  // radio type; counted from 0: 4-6 model, 8-9 code, 12 letter
  LString<1> OptA{"0"};         // option A: "L"/"H" when TYP[4] (transmit band) is '7', else "0"
  LString<1> OptB{"0"};         // option B: "L"/"H" when TYP[5] (receive band) is '7', else "0"
  LString<1> OptC{"0"};         // option C: "0", "D"
  LString<1> OptE{"F"};         // option E: "F"
  LString<1> OptG{"0"};         // option G: "0", "B", "C"
  LString<1> OptH{"0"};         // option H: "0", "A", "B"
  LString<4> CB{"6001"};        // control box: "6001" "6101" "6202" "6201" "6402" (file key "Cb ")
  LString<1> CBT{"1"};          // control-box type digit belonging to CB: "1".."5"
  LString<5> CNU{"0001"};       // codeplug number 1..9999
  LString<1> IOL{"1"};          // external I/O lines "1", "2"
  LString<1> ODA{"1"};          // ON/OFF key disable "0", "1", "2"
  LString<4> TIO{"N"};          // time-off timer (on the ODA line): "N" or 10..2540
  LString<1> CDI{"2"};          // channel digits "0", "1", "2"
  LString<1> CGG{"N"};          // CTCSS group "A", "B", "C", "N"
  LString<4> RPL{"N"};          // power reduction: "N" or 0.6..7.0
  LString<1> MIV{"0"};          // minimum volume "0".."8"
  LString<1> MAV{"8"};          // maximum volume MIV.."8"
  LString<1> DEV{"N"};          // default volume "0".."8" or "N"
  LString<1> GCV{"P"};          // group-call volume MIV..MAV or "P"
  LString<1> ACA{"6"};          // alert volume MIV..MAV or "N"
  LString<4> ALT{"1.0"};        // alarm time (on the ACA line): "N" or 0..25
  LString<1> AFB{"Y"};          // acoustic feedback "Y"/"N"
  LString<1> GTE{"N"};          // group-tone entry "Y"/"N"

  std::array<ChannelSlot, ChannelCount> Channels{};  // slot no is Channels[no - 1]
  std::array<SpsSlot, SpsCount> Sps{};               // personality p is Sps[p]

  // Derived values, not in the order file.
  int CbType = 1;  // 1..5, the number of CBT; read by the calculation and the personality screens
  std::array<double, ToneListSize> EncTones{};  // encoder tone list in Hz, position p at [p - 1]; 0 = empty
  std::array<double, ToneListSize> DecTones{};  // decoder tone list in Hz, as EncTones

  // The default order for the start-up production data (year "89", week "11").
  OrderRecord();

  ChannelSlot& Channel(int no) { return Channels[static_cast<std::size_t>(no - 1)]; }
  const ChannelSlot& Channel(int no) const { return Channels[static_cast<std::size_t>(no - 1)]; }

  bool operator==(const OrderRecord&) const = default;
};

// The default serial number: "F", the second character of ProdYear (nothing if it is shorter),
// the whole of ProdWeek, "6M000001". Year "89", week "11" give F9116M000001.
LString<12> DefaultFnr(const ProductionData& prod);

// Sets the whole order to its defaults, Fnr from the production data as it is now. The channel
// marks are kept. (The program-wide LoadDefaults in OrderDefaults.h also clears the image and
// sets OrderPresent.)
void LoadDefaults(OrderRecord& order, const ProductionData& prod);

// Sets the CGE and CGD marks of all 99 channel slots to one blank.
void ClearChannelMarks(OrderRecord& order);

// The number of channels in use: slots 1.. up to the first slot whose CHF is "N".
int ChannelsInUse(const OrderRecord& order);

// CbType for a CBT text: its number when it is the type digit of a control box, otherwise 0.
int CbTypeFromCbt(std::string_view cbt);

}  // namespace fp
