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
#include <string>
#include <string_view>
#include <type_traits>

#include "text/LString.h"
#include "orderdata/OrderField.h"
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

// One system personality with its 21 telegrams. The fields' defaults are those of SpsFields
// below (the in-use flag "N"; LoadDefaults sets it to "Y" for personality 0).
struct SpsSlot {
  LString<1> SPS;       // personality in use: "Y" or "N"
  LString<1> ADI;       // address digits ("0".."3" with CbType 3 or 5)
  LString<1> SDI;       // status digits ("0".."1" with CbType 3 or 5)
  LString<1> PRI;       // privacy
  LString<3> PriBDT;    // privacy break-down time (",BDT=" of the PRI line)
  LString<1> MAT;       // ",MAT=" of the PRI line
  LString<1> MAC;       // ",MAC=" of the PRI line
  LString<1> PTA;       // push-to-talk admission
  LString<1> PtaPLG;    // codeplug needed for PTA (",PLG=" of the PTA line)
  LString<1> TKA;       // tone-key admission
  LString<1> TkaPLG;    // codeplug needed for TKA
  LString<1> SKA;       // second tone-key admission
  LString<1> SkaPLG;    // codeplug needed for SKA
  LString<3> CCT;       // carrier control timer
  LString<3> TON;       // tone system or "N"
  LString<4> PRE;       // preamble time
  LString<4> DUR;       // duration
  LString<1> BAS;       // base set-up (BZV and BEE only)
  LString<2> PAU;       // pause
  LString<1> DtmMode;   // DTM mode enable (",DTM=" of the TON line)
  LString<1> GRP;       // group digit
  LString<8> POS;       // positions of the group digit
  LString<3> GrpBDT;    // group break-down time (",BDT=" of the GRP line)
  LString<3> IDT;       // ",IDT=" of the TOE line
  LString<4> ACT;       // ACT
  LString<1> SIL;       // ",SIL=" of the PDE line
  LString<2> REP;       // ",REP=" of the ADE line
  LString<4> RTI;       // ",RTI=" of the ADE line
  LString<6> ACE;       // ",ACE=" of the ADE line: any text
  std::array<Telegram, TelegramCount> Tel{};  // by Tg index, all out of use by default

  SpsSlot();
  bool InUse() const { return SPS == "Y"; }
  bool operator==(const SpsSlot&) const = default;
};

// The fields of a personality, one row each, in the order of its lines in the order file (after
// its opening line), with the telegram lines that carry some of them. The defaults, the order
// file, the personality screens and the listing take them from here; the in-use flag is
// SpsInUse below.
using SpsField = Field<SpsSlot>;
inline constexpr int PrivacyLabelCol = 19;
inline constexpr std::string_view PlgLabel = " Codeplug needed: ,PLG=";
inline constexpr SpsField SpsFields[] = {
    // name, key, form, member, default, list, help, entry place, listing place
    {"ADI", "ADI", FileForm::Line, TextOf<&SpsSlot::ADI>, "0", "0^1^2^3^4^5^6^7^", 16,
     On(EntryScreen::Personality, 4, "Address Digits     ADI=", LeftLabelCol, LeftValueCol, 1), {1, 0, "ADI:"}},
    {"SDI", "SDI", FileForm::Line, TextOf<&SpsSlot::SDI>, "0", "0^1^2^", 17,
     On(EntryScreen::Personality, 5, "Status Digits      SDI=", LeftLabelCol, LeftValueCol, 1), {1, 1, "  SDI:"}},
    {"PRI", "PRI", FileForm::Line, TextOf<&SpsSlot::PRI>, "N", "Y^N^", 18,
     On(EntryScreen::Personality, 7, "Privacy:           PRI=", LeftLabelCol, LeftValueCol, 1), {2, 0, "PRI:"}},
    {"PriBDT", "BDT", FileForm::SubCut, TextOf<&SpsSlot::PriBDT>, "N", "N^", 19,
     On(EntryScreen::Personality, 8, ",BDT=", PrivacyLabelCol, LeftValueCol, 3, 0, 254), {2, 1, " ,BDT:"}},
    {"MAT", "MAT", FileForm::Sub, TextOf<&SpsSlot::MAT>, "Y", "Y^N^", 20,
     On(EntryScreen::Personality, 9, ",MAT=", PrivacyLabelCol, LeftValueCol, 1), {2, 2, " ,MAT:"}},
    // With privacy the screen offers "N" first.
    {"MAC", "MAC", FileForm::Sub, TextOf<&SpsSlot::MAC>, "Y", "N^Y^", 21,
     On(EntryScreen::Personality, 10, ",MAC=", PrivacyLabelCol, LeftValueCol, 1), {2, 3, " ,MAC:"}},
    {"PTA", "PTA", FileForm::Line, TextOf<&SpsSlot::PTA>, "0", "0^1^2^3^N^", 22,
     On(EntryScreen::Personality, 12, "Push To Talk Adm.: PTA=", LeftLabelCol, LeftValueCol, 1), {3, 0, "PTA:"}},
    {"PtaPLG", "PLG", FileForm::Sub, TextOf<&SpsSlot::PtaPLG>, "N", "Y^N^", 23,
     On(EntryScreen::Personality, 13, PlgLabel, LeftLabelCol, LeftValueCol, 1), {3, 1, " ,PLG:"}},
    {"TKA", "TKA", FileForm::Line, TextOf<&SpsSlot::TKA>, "0", "0^1^2^3^N^", 22,
     On(EntryScreen::Personality, 15, "Tone key admit:    TKA=", LeftLabelCol, LeftValueCol, 1), {3, 2, "   TKA:"}},
    {"TkaPLG", "PLG", FileForm::Sub, TextOf<&SpsSlot::TkaPLG>, "N", "Y^N^", 23,
     On(EntryScreen::Personality, 16, PlgLabel, LeftLabelCol, LeftValueCol, 1), {3, 3, " ,PLG:"}},
    {"SKA", "SKA", FileForm::Line, TextOf<&SpsSlot::SKA>, "0", "0^1^2^3^N^", 22,
     On(EntryScreen::Personality, 18, "2nd Tonekey Adm.:  SKA=", LeftLabelCol, LeftValueCol, 1), {3, 4, "   SKA:"}},
    {"SkaPLG", "PLG", FileForm::Sub, TextOf<&SpsSlot::SkaPLG>, "N", "Y^N^", 23,
     On(EntryScreen::Personality, 19, PlgLabel, LeftLabelCol, LeftValueCol, 1), {3, 5, " ,PLG:"}},
    {"CCT", "CCT", FileForm::Line, TextOf<&SpsSlot::CCT>, "N", "N^", 25,
     On(EntryScreen::Personality, 3, "Carr.Contr.Timer:  CCT=", RightLabelCol, RightValueCol, 3, 1, 254), {3, 6, "   CCT:"}},
    {"TON", "TON", FileForm::Line, TextOf<&SpsSlot::TON>, "N", "ZV1^ZV2^ZV3^CCI^EEA^BZV^BEE^VDE^DTM^N^", 26,
     On(EntryScreen::Personality, 5, "Tone System        TON=", RightLabelCol, RightValueCol, 3), {4, 0, "TON:"}},
    {"PRE", "PRE", FileForm::SubCut, TextOf<&SpsSlot::PRE>, "S", "S^N^", 28,
     On(EntryScreen::Personality, 6, " Preamble Time:   ,PRE=", RightLabelCol, RightValueCol, 4, 10, 2540), {4, 1, " ,PRE:"}},
    {"DUR", "DUR", FileForm::SubCut, TextOf<&SpsSlot::DUR>, "S", "S^", 29,
     On(EntryScreen::Personality, 7, " Duration:        ,DUR=", RightLabelCol, RightValueCol, 4, 10, 2540), {4, 2, " ,DUR:"}},
    {"BAS", "BAS", FileForm::Sub, TextOf<&SpsSlot::BAS>, "N", "Y^N^", 27,
     On(EntryScreen::Personality, 8, " Base Set-Up:     ,BAS=", RightLabelCol, RightValueCol, 4), {4, 3, " ,BAS:"}},
    {"PAU", "PAU", FileForm::SubCut, TextOf<&SpsSlot::PAU>, "3", "", 45,
     On(EntryScreen::Personality, 10, " Pause:           ,PAU=", RightLabelCol, RightValueCol, 2, 1, 15, " 3"), {4, 4, " ,PAU:"}},
    {"DtmMode", "DTM", FileForm::Sub, TextOf<&SpsSlot::DtmMode>, "N", "Y^N^", 46,
     On(EntryScreen::Personality, 9, " DTM-Mode Enable: ,DTM=", RightLabelCol, RightValueCol, 1), {4, 5, " ,DTM:"}},
    {"GRP", "GRP", FileForm::Line, TextOf<&SpsSlot::GRP>, "N", "0^1^2^3^4^5^6^7^8^9^A^B^C^D^E^F^N^", 30,
     On(EntryScreen::Personality, 12, "Group Digit:       GRP=", RightLabelCol, RightValueCol, 1), {5, 0, "GRP:"}},
    {"POS", "POS", FileForm::SubCut, TextOf<&SpsSlot::POS>, "N", "@N^", 31,
     On(EntryScreen::Personality, 13, " Pos.of Groupdig: ,POS=", RightLabelCol, RightValueCol, 8), {5, 1, " ,POS:"}},
    {"GrpBDT", "BDT", FileForm::Sub, TextOf<&SpsSlot::GrpBDT>, "3", "N^", 32,
     On(EntryScreen::Personality, 14, " Break down Time: ,BDT=", RightLabelCol, RightValueCol, 3, 0, 254), {5, 2, " ,BDT:"}},
    {"ENC", "ENC", FileForm::Telegram, {}, "", "", 0, {}, {}},
    {"SNC", "SNC", FileForm::Telegram, {}, "", "", 0, {}, {}},
    {"TNC", "TNC", FileForm::Telegram, {}, "", "", 0, {}, {}},
    {"TOF", "TOF", FileForm::Telegram, {}, "", "", 0, {}, {}},
    {"TOE", "TOE", FileForm::Telegram, {}, "", "", 0, {}, {}},
    {"IDT", "IDT", FileForm::Sub, TextOf<&SpsSlot::IDT>, "N", "N^", 66,
     On(EntryScreen::Transmit, 10, ",IDT=", 1, 6, 3, 1, 254), {6, 0, " ,IDT:"}},
    {"AC1", "AC1", FileForm::Telegram, {}, "", "", 0, {}, {}},
    {"AC2", "AC2", FileForm::Telegram, {}, "", "", 0, {}, {}},
    {"AC3", "AC3", FileForm::Telegram, {}, "", "", 0, {}, {}},
    {"ACT", "ACT", FileForm::Line, TextOf<&SpsSlot::ACT>, "0.15", "", 47,
     On(EntryScreen::Transmit, 14, "ACT=", 1, 6, 4, 0, 2.5), {7, 0, "ACT:"}},
    {"HUT", "HUT", FileForm::Telegram, {}, "", "", 0, {}, {}},
    {"BYE", "BYE", FileForm::Telegram, {}, "", "", 0, {}, {}},
    {"DTM", "DTM", FileForm::Telegram, {}, "", "", 0, {}, {}},
    {"STF", "STF", FileForm::Telegram, {}, "", "", 0, {}, {}},
    {"TTF", "TTF", FileForm::Telegram, {}, "", "", 0, {}, {}},
    {"FTF", "FTF", FileForm::Telegram, {}, "", "", 0, {}, {}},
    {"DEC", "DEC", FileForm::Telegram, {}, "", "", 0, {}, {}},
    {"PDE", "PDE", FileForm::Telegram, {}, "", "", 0, {}, {}},
    {"SIL", "SIL", FileForm::Sub, TextOf<&SpsSlot::SIL>, "N", "Y^N^", 48,
     On(EntryScreen::Receive, 7, ",SIL=", 1, 6, 1), {8, 0, " ,SIL:"}},
    {"CLD", "CLD", FileForm::Telegram, {}, "", "", 0, {}, {}},
    {"ADE", "ADE", FileForm::Telegram, {}, "", "", 0, {}, {}},
    {"REP", "REP", FileForm::SubCut, TextOf<&SpsSlot::REP>, "0", "", 68,
     On(EntryScreen::Receive, 11, ",REP=", 1, 6, 2, 0, 15), {9, 0, " ,REP:"}},
    {"RTI", "RTI", FileForm::SubCut, TextOf<&SpsSlot::RTI>, "1.0", "", 69,
     On(EntryScreen::Receive, 12, ",RTI=", 1, 6, 4, 0, 25.4, "1"), {9, 1, " ,RTI:"}},
    // The screen offers the proposal of its tone system instead.
    {"ACE", "ACE", FileForm::Sub, TextOf<&SpsSlot::ACE>, "N", "@N^", 67,
     On(EntryScreen::Receive, 10, ",ACE=", 1, 6, 6), {9, 2, " ,ACE:"}},
    {"SDE", "SDE", FileForm::Telegram, {}, "", "", 0, {}, {}},
    {"TDE", "TDE", FileForm::Telegram, {}, "", "", 0, {}, {}},
    {"FDE", "FDE", FileForm::Telegram, {}, "", "", 0, {}, {}},
};

// The in-use flag of a personality. It is no row of SpsFields, whose rows are values the order
// file holds: the file holds the personality's lines where the flag is not "N", opened by the
// line "SPS=" with the personality's number, and the flag is "Y" where that line stands. Its
// row gives the key, the default and the personality screen's field (F1: the general help; the
// screen sets it without asking while a channel uses the personality).
inline constexpr SpsField SpsInUse = {"SPS", "SPS", FileForm::Opening, TextOf<&SpsSlot::SPS>, "N", "Y^N^", 0,
                                      On(EntryScreen::Personality, 3, "Sys.Personality    SPS=", LeftLabelCol,
                                         LeftValueCol, 1), {}};

// The row of the personality field with that name ("ADI", "PriBDT"); it must be one of the table's.
const SpsField& SpsFieldNamed(std::string_view name);

// One channel slot. The slots in use are contiguous from slot 1. The fields' defaults are those
// of ChannelFields below (the constructor sets them).
struct ChannelSlot {
  LString<2> CHF;    // channel number "1".."99"; "N" marks the slot not in use
  double TXF{};      // transmit frequency in MHz (stored with FrequencyOffset added)
  double RXF{};      // receive frequency in MHz (as TXF)
  LString<6> CGE;    // channel-guard encoder: tone code, "CS", "N" or a tone 67.0..210.7
  LString<6> CGD;    // channel-guard decoder, as CGE
  bool POW{};        // power (screen column "PWR")
  bool PLG{};        // codeplug needed
  int SPS{};         // personality of the channel, 0..3 (an order file can bring 0..9)
  // Derived, not in the order file: set by the PROM calculation.
  int TNo = 0;               // technical number 0..255
  LString<1> CgeMark{" "};   // tone code of CGE ("0".."E", "F" no tone); blank when cleared
  LString<1> CgdMark{" "};   // tone code of CGD, as CgeMark

  ChannelSlot();
  bool InUse() const { return CHF != "N"; }
  bool operator==(const ChannelSlot&) const = default;
};

// How a channel slot holds a field, and so how its text is made and read.
enum class SlotValue {
  Text,         // the characters; the order file's reader ends them at a comma, trailing blanks removed
  Frequency,    // MHz, as FrequencyText gives it; stored with FrequencyOffset added
  Flag,         // "Y" or "N"; read: true for "Y" only
  Personality,  // one digit; read as a number, rounded
};

// The access to a field of a channel slot, by its kind (one of the members is set).
struct SlotAccess {
  TextAccess<ChannelSlot> text;
  double ChannelSlot::*frequency = nullptr;
  bool ChannelSlot::*flag = nullptr;
  int ChannelSlot::*number = nullptr;
};
template <auto Member>
constexpr SlotAccess SlotOf() {
  using M = decltype(Member);
  if constexpr (std::is_same_v<M, double ChannelSlot::*>) return {{}, Member, nullptr, nullptr};
  else if constexpr (std::is_same_v<M, bool ChannelSlot::*>) return {{}, nullptr, Member, nullptr};
  else if constexpr (std::is_same_v<M, int ChannelSlot::*>) return {{}, nullptr, nullptr, Member};
  else return {TextOf<Member>, nullptr, nullptr, nullptr};
}

// A column of the channel screen (its row is the channel's) and of the listing's channel table.
struct ChannelColumn {
  int valueCol = 0;
  int width = 0;
  double min = 0;  // no range when min and max are both 0; the screen sets them where the band
  double max = 0;  // or the CTCSS group decides
  int decimals = 0;
  std::string_view deflt;  // offered on the screen
};
struct ChannelListed {
  std::string_view prefix;  // before the field
  std::size_t width = 0;    // the field filled with blanks up to this width
};

// The fields of a channel slot, one row each, in the order of the channel line of the order file
// ("CHF=1,TXF= 80.000000,...": the first row's key is the line's). The defaults, the order file,
// the channel screen and the listing's channel table take them from here.
struct ChannelField {
  std::string_view name;  // the member's name, also its key in the channel line
  SlotValue value;
  SlotAccess access;
  std::string_view deflt;   // the text of the default ("0" for a frequency of 0)
  std::string_view syntax;  // the screen's list; empty: none, or one the screen builds
  int help = 0;
  ChannelColumn entry;
  ChannelListed listing;
};
inline constexpr ChannelField ChannelFields[] = {
    // name, value, member, default, list, help, screen column, listing column
    {"CHF", SlotValue::Text, SlotOf<&ChannelSlot::CHF>(), "N", "N^", 80, {1, 2, 1, 99, 0, "N"}, {"", 2}},
    {"TXF", SlotValue::Frequency, SlotOf<&ChannelSlot::TXF>(), "0", "0.000000^", 81, {5, 10, 0, 0, 6, "?"}, {"  ", 0}},
    {"RXF", SlotValue::Frequency, SlotOf<&ChannelSlot::RXF>(), "0", "0.000000^", 82, {16, 10, 0, 0, 6, "?"}, {"  ", 0}},
    // The lists and ranges of CGE and CGD come from the CTCSS group.
    {"CGE", SlotValue::Text, SlotOf<&ChannelSlot::CGE>(), "N", "", 83, {29, 6, 0, 0, 1, "N"}, {"  ", 7}},
    {"CGD", SlotValue::Text, SlotOf<&ChannelSlot::CGD>(), "N", "", 84, {37, 6, 0, 0, 1, "N"}, {"", 7}},
    {"POW", SlotValue::Flag, SlotOf<&ChannelSlot::POW>(), "N", "Y^N^", 85, {45, 1, 0, 0, 0, "N"}, {"", 4}},
    // Not asked with the short lists of the control box; then "N".
    {"PLG", SlotValue::Flag, SlotOf<&ChannelSlot::PLG>(), "N", "Y^N^", 86, {51, 1, 0, 0, 0, "N"}, {"", 4}},
    {"SPS", SlotValue::Personality, SlotOf<&ChannelSlot::SPS>(), "0", "0^1^2^3^", 87, {57, 1, 0, 0, 0, "0"}, {"", 4}},
};

// The row of the channel field with that name ("TXF"); it must be one of the table's.
const ChannelField& ChannelFieldNamed(std::string_view name);

// A channel frequency as the order file, the screen and the listing show it: at least 10
// characters, exactly 6 decimals.
std::string FrequencyText(double mhz);

// The text of a field of the slot: a text as it stands, a frequency as FrequencyText gives it,
// a flag "Y" or "N", the personality's digits.
std::string SlotText(const ChannelField& f, const ChannelSlot& c);
// Sets a field of the slot that is no text from its text as SlotText gives it (a frequency
// without the offset; for the defaults); a text that is no number gives 0.
void SetSlotText(const ChannelField& f, ChannelSlot& c, std::string_view text);

struct OrderRecord {
  // General part; its defaults, file keys and entry places are those of OrderFields below.
  LString<240> Txt;  // comment: three lines of 80 characters joined, trailing blanks removed
  LString<12> Fnr;   // serial number, default "F" + ProdYear[2] + ProdWeek + "6M000001"
  LString<13> TYP;   // radio type; counted from 0: 4-6 model, 8-9 code, 12 letter
  LString<1> OptA;   // option A: "L"/"H" when TYP[4] (transmit band) is '7', else "0"
  LString<1> OptB;   // option B: "L"/"H" when TYP[5] (receive band) is '7', else "0"
  LString<1> OptC, OptE, OptG, OptH;
  LString<4> CB;     // control box, one of ControlBoxes (orderdata/ControlBox.h)
  LString<1> CBT;    // control-box type digit belonging to CB: "1".."5"
  LString<5> CNU;    // codeplug number 1..9999
  LString<1> IOL, ODA;
  LString<4> TIO;    // time-off timer (on the ODA line)
  LString<1> CDI, CGG;
  LString<4> RPL;    // power reduction
  LString<1> MIV;    // minimum volume
  LString<1> MAV;    // maximum volume MIV.."8"
  LString<1> DEV;
  LString<1> GCV;    // group-call volume MIV..MAV or "P"
  LString<1> ACA;    // alert volume MIV..MAV or "N"
  LString<4> ALT;    // alarm time (on the ACA line)
  LString<1> AFB, GTE;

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

// The fields of the general part, one row each, in the order of the order file. The record's
// defaults, the order file's reader and writer, the general entry screen and the listing's
// general lines all take the fields from here.
using OrderField = Field<OrderRecord>;
inline constexpr OrderField OrderFields[] = {
    // name, key, form, member, default, list, help, entry place, listing place
    {"Txt", "Txt", FileForm::Comment, TextOf<&OrderRecord::Txt>, "", "", 0, {}, {}},
    {"Ord", "Ord", FileForm::FileOnly, {}, "", "", 0, {}, {}},
    // The default serial number is made from the production data (DefaultFnr).
    {"Fnr", "Fnr", FileForm::Line, TextOf<&OrderRecord::Fnr>, "", "@", 9,
     Head(5, "SerialNo:", 1, 13, 12), {1, 8, "  F-Nr:"}},
    {"Prg", "Prg", FileForm::FileOnly, {}, "", "", 0, {}, {}},
    {"TYP", "Typ", FileForm::Line, TextOf<&OrderRecord::TYP>, "RZN6112S25CxL", "", 0, {}, {1, 0, "TYP:"}},
    // A and B take their list and default from the band digit of the model; help 5 where it has
    // no options.
    {"OptA", "A", FileForm::Option, TextOf<&OrderRecord::OptA>, "0", "", 4, Head(4, "A", 11, 12, 1, 5), {1, 1, "  OPT: A"}},
    {"OptB", "B", FileForm::Option, TextOf<&OrderRecord::OptB>, "0", "", 4, Head(4, "B", 14, 15, 1, 5), {1, 2, " B"}},
    {"OptC", "C", FileForm::Option, TextOf<&OrderRecord::OptC>, "0", "0^D^", 6, Head(4, "C", 17, 18, 1), {1, 3, " C"}},
    {"OptE", "E", FileForm::Option, TextOf<&OrderRecord::OptE>, "F", "F^", 8, Head(4, "E", 23, 24, 1), {1, 4, " E"}},
    {"OptG", "G", FileForm::Option, TextOf<&OrderRecord::OptG>, "0", "0^B^C^", 10, Head(4, "G", 29, 30, 1), {1, 5, " G"}},
    {"OptH", "H", FileForm::Option, TextOf<&OrderRecord::OptH>, "0", "0^A^B^", 11, Head(4, "H", 32, 33, 1), {1, 6, " H"}},
    // The lists of CB and CBT come from the control-box table.
    {"CB", "Cb ", FileForm::Line, TextOf<&OrderRecord::CB>, "6001", "", 39, Head(5, "CB", 30, 32, 4), {1, 7, "  "}},
    {"CBT", "CBT", FileForm::Line, TextOf<&OrderRecord::CBT>, "1", "", 49, Head(7, "CB Type:   CBT=", 1, 17, 1), {}},
    {"CNU", "CNU", FileForm::Line, TextOf<&OrderRecord::CNU>, "0001", "", 12,
     Column(9, "Codeplug Number:   CNU=", true, 4, 1, 9999), {2, 0, "CNU:"}},
    {"IOL", "IOL", FileForm::Line, TextOf<&OrderRecord::IOL>, "1", "1^2^", 33,
     Column(11, "Ext. I/O-Lines:    IOL=", true, 1), {2, 1, "  IOL:"}},
    {"ODA", "ODA", FileForm::Line, TextOf<&OrderRecord::ODA>, "1", "0^1^2^", 40,
     Column(13, "ON/OFF key disab:  ODA=", true, 1), {2, 2, "  ODA:"}},
    {"TIO", "TIO", FileForm::Sub, TextOf<&OrderRecord::TIO>, "N", "N^", 41,
     Column(14, " Time Off Timer:  ,TIO=", true, 4, 10, 2540), {2, 3, " ,TIO:"}},
    {"CDI", "CDI", FileForm::Line, TextOf<&OrderRecord::CDI>, "2", "0^1^2^", 15,
     Column(16, "Channel Digits:    CDI=", true, 1), {2, 4, "  CDI:"}},
    {"CGG", "CGG", FileForm::Line, TextOf<&OrderRecord::CGG>, "N", "A^B^C^N^", 34,
     Column(18, "CTCSS Group:       CGG=", true, 1), {2, 6, "  CGG:"}},
    {"RPL", "RPL", FileForm::Line, TextOf<&OrderRecord::RPL>, "N", "N^", 24,
     Column(19, "Power Reduction:   RPL=", true, 4, 0.6, 7.0, 1, "N   "), {2, 7, "   RPL:"}},
    {"MIV", "MIV", FileForm::Line, TextOf<&OrderRecord::MIV>, "0", "0^1^2^3^4^5^6^7^8^", 43,
     Column(7, "Min.Volume:        MIV=", false, 1), {3, 0, "MIV:"}},
    // The lists of MAV, GCV and ACA are cut from the volumes by MIV and MAV.
    {"MAV", "MAV", FileForm::Line, TextOf<&OrderRecord::MAV>, "8", "", 44,
     Column(8, "Max.Volume:        MAV=", false, 1), {3, 1, "  MAV:"}},
    {"DEV", "DEV", FileForm::Line, TextOf<&OrderRecord::DEV>, "N", "0^1^2^3^4^5^6^7^8^N^", 35,
     Column(9, "Default Volume:    DEV=", false, 1), {3, 2, "  DEV:"}},
    {"GCV", "GCV", FileForm::Line, TextOf<&OrderRecord::GCV>, "P", "", 36,
     Column(10, "Group Call Vol:    GCV=", false, 1), {3, 3, "  GCV:"}},
    {"ACA", "ACA", FileForm::Line, TextOf<&OrderRecord::ACA>, "6", "", 13,
     Column(12, "Alert Volume:      ACA=", false, 1), {3, 4, "  ACA:"}},
    // Asked only when ACA is not "N"; otherwise the screen sets it to "0".
    {"ALT", "ALT", FileForm::Sub, TextOf<&OrderRecord::ALT>, "1.0", "N^", 37,
     Column(13, " Alarm Time:      ,ALT=", false, 4, 0, 25), {3, 5, " ,ALT:"}},
    {"AFB", "AFB", FileForm::Line, TextOf<&OrderRecord::AFB>, "Y", "Y^N^", 14,
     Column(15, "Acoustic Feedb.:   AFB=", false, 1), {3, 6, "  AFB:"}},
    {"GTE", "GTE", FileForm::Line, TextOf<&OrderRecord::GTE>, "N", "Y^N^", 38,
     Column(17, "Grouptone Entry:   GTE=", true, 1), {2, 5, "  GTE:"}},
};

// The row of the field with that name ("GTE", "OptC"); the name must be one of the table's.
const OrderField& OrderFieldNamed(std::string_view name);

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
