// The first screen of a system personality: in-use flag, address and status digits, privacy,
// admissions, carrier timer, tone system and group digit. Also the order of a personality's
// three screens and their confirmations.
#include <string>

#include "order/EntryFrame.h"
#include "order/EntryScreens.h"

namespace fp {
namespace {

constexpr int PrivacyLabelCol = 19;

constexpr FieldSpec FieldSPS{3, "Sys.Personality    SPS=", LeftLabelCol, LeftValueCol, 1, "N", "Y^N^", 0, 0, 0, 0};

// Left column.
constexpr FieldSpec FieldADI{4, "Address Digits     ADI=", LeftLabelCol, LeftValueCol, 1, "0", "0^1^2^3^4^5^6^7^", 0, 0, 0, 16};
constexpr std::string_view ShortADI = "0^1^2^3^";
constexpr FieldSpec FieldSDI{5, "Status Digits      SDI=", LeftLabelCol, LeftValueCol, 1, "0", "0^1^2^", 0, 0, 0, 17};
constexpr std::string_view ShortSDI = "0^1^";
constexpr FieldSpec FieldPRI{7, "Privacy:           PRI=", LeftLabelCol, LeftValueCol, 1, "N", "Y^N^", 0, 0, 0, 18};
// The privacy sub-fields start empty every time; their defaults depend on PRI.
constexpr FieldSpec FieldPriBDT{8, ",BDT=", PrivacyLabelCol, LeftValueCol, 3, "N", "N^", 0, 254, 0, 19};
constexpr std::string_view PriBDTWithPrivacy = "10";
constexpr FieldSpec FieldMAT{9, ",MAT=", PrivacyLabelCol, LeftValueCol, 1, "Y", "Y^N^", 0, 0, 0, 20};
constexpr FieldSpec FieldMAC{10, ",MAC=", PrivacyLabelCol, LeftValueCol, 1, "Y", "N^Y^", 0, 0, 0, 21};
constexpr FieldSpec FieldMACWithPrivacy{10, ",MAC=", PrivacyLabelCol, LeftValueCol, 1, "N", "Y^N^", 0, 0, 0, 21};

// The three admissions, each with its "codeplug needed" flag on the row below.
constexpr std::string_view AdmitList = "0^1^2^3^N^";
constexpr int AdmitHelp = 22;
constexpr int PlgHelp = 23;
constexpr std::string_view PlgLabel = " Codeplug needed: ,PLG=";
struct Admission {
  int row;
  std::string_view label;
  LString<1> SpsSlot::*admit;
  LString<1> SpsSlot::*plg;
};
constexpr Admission Admissions[] = {
    {12, "Push To Talk Adm.: PTA=", &SpsSlot::PTA, &SpsSlot::PtaPLG},
    {15, "Tone key admit:    TKA=", &SpsSlot::TKA, &SpsSlot::TkaPLG},
    {18, "2nd Tonekey Adm.:  SKA=", &SpsSlot::SKA, &SpsSlot::SkaPLG},
};

// Right column.
constexpr FieldSpec FieldCCT{3, "Carr.Contr.Timer:  CCT=", RightLabelCol, RightValueCol, 3, "N", "N^", 1, 254, 0, 25};
constexpr FieldSpec FieldTON{5, "Tone System        TON=", RightLabelCol, RightValueCol, 3, "N", "ZV1^ZV2^ZV3^CCI^EEA^BZV^BEE^VDE^DTM^N^", 0, 0, 0, 26};
constexpr FieldSpec FieldPRE{6, " Preamble Time:   ,PRE=", RightLabelCol, RightValueCol, 4, "S", "S^N^", 10, 2540, 0, 28};
constexpr FieldSpec FieldDUR{7, " Duration:        ,DUR=", RightLabelCol, RightValueCol, 4, "S", "S^", 10, 2540, 0, 29};
constexpr FieldSpec FieldBAS{8, " Base Set-Up:     ,BAS=", RightLabelCol, RightValueCol, 4, "N", "Y^N^", 0, 0, 0, 27};
constexpr FieldSpec FieldDTM{9, " DTM-Mode Enable: ,DTM=", RightLabelCol, RightValueCol, 1, "N", "Y^N^", 0, 0, 0, 46};
constexpr FieldSpec FieldPAU{10, " Pause:           ,PAU=", RightLabelCol, RightValueCol, 2, " 3", "", 1, 15, 0, 45};
constexpr FieldSpec FieldGRP{12, "Group Digit:       GRP=", RightLabelCol, RightValueCol, 1, "N", "0^1^2^3^4^5^6^7^8^9^A^B^C^D^E^F^N^", 0, 0, 0, 30};
constexpr FieldSpec FieldPOS{13, " Pos.of Groupdig: ,POS=", RightLabelCol, RightValueCol, 8, "N", "@N^", 0, 0, 0, 31};
constexpr FieldSpec FieldGrpBDT{14, " Break down Time: ,BDT=", RightLabelCol, RightValueCol, 3, "3", "N^", 0, 254, 0, 32};

bool UsedByChannels(const OrderRecord& o, int p) {
  for (const ChannelSlot& ch : o.Channels)
    if (ch.InUse() && ch.SPS == p) return true;
  return false;
}

// "N", or one or more position digits 1 to 8.
bool GroupPositionsWellFormed(const LString<8>& pos) {
  if (pos == "N") return true;
  if (pos.empty()) return false;
  for (char c : pos.view())
    if (c < '1' || c > '8') return false;
  return true;
}

}  // namespace

char PersonalityFirstScreen(FieldPrg& s, int p) {
  Inputs& in = s.in;
  const int cbType = s.order.CbType;
  SpsSlot& sp = s.order.Sps[static_cast<std::size_t>(p)];
  DrawEntryFrame(s, TitleKeepPersonality, PersonalityScreenName(" << Input:  SPS=", p));

  if (UsedByChannels(s.order, p)) sp.SPS = "Y";
  else Ask(s, FieldSPS, sp.SPS);
  if (sp.SPS != "Y") return 0;

  const bool shortLists = ShortListsOfType(cbType);
  Ask(s, FieldADI, sp.ADI, shortLists ? ShortADI : FieldADI.syntax, FieldADI.deflt);
  Ask(s, FieldSDI, sp.SDI, shortLists ? ShortSDI : FieldSDI.syntax, FieldSDI.deflt);
  Ask(s, FieldPRI, sp.PRI);
  const bool privacy = sp.PRI == "Y";
  sp.PriBDT.clear();
  Ask(s, FieldPriBDT, sp.PriBDT, FieldPriBDT.syntax, privacy ? PriBDTWithPrivacy : FieldPriBDT.deflt);
  sp.MAT.clear();
  Ask(s, FieldMAT, sp.MAT);
  sp.MAC.clear();
  Ask(s, privacy ? FieldMACWithPrivacy : FieldMAC, sp.MAC);

  for (const Admission& a : Admissions) {
    Ask(s, FieldSpec{a.row, a.label, LeftLabelCol, LeftValueCol, 1, "0", AdmitList, 0, 0, 0, AdmitHelp},
        sp.*a.admit);
    if (shortLists) sp.*a.plg = "N";
    else Ask(s, FieldSpec{a.row + 1, PlgLabel, LeftLabelCol, LeftValueCol, 1, "N", "Y^N^", 0, 0, 0, PlgHelp},
             sp.*a.plg);
  }

  Ask(s, FieldCCT, sp.CCT);
  in.Beep();
  Ask(s, FieldTON, sp.TON);
  if (sp.TON == "N") return AskOk(s);
  Ask(s, FieldPRE, sp.PRE);
  Ask(s, FieldDUR, sp.DUR);
  if (sp.TON == "BZV" || sp.TON == "BEE") Ask(s, FieldBAS, sp.BAS);
  else sp.BAS = "N";
  if (shortLists) sp.DtmMode = "N";
  else Ask(s, FieldDTM, sp.DtmMode);
  if (sp.DtmMode == "Y" && !shortLists) Ask(s, FieldPAU, sp.PAU);
  Ask(s, FieldGRP, sp.GRP);
  if (sp.GRP != "N") {
    do {
      Ask(s, FieldPOS, sp.POS);
    } while (!GroupPositionsWellFormed(sp.POS));
  }
  Ask(s, FieldGrpBDT, sp.GrpBDT);
  return AskOk(s);
}

char PersonalityScreens(FieldPrg& s, int p) {
  const SpsSlot& sp = s.order.Sps[static_cast<std::size_t>(p)];
  for (;;) {
    const char first = PersonalityFirstScreen(s, p);
    if (first == 0) return 'Y';  // not in use: no further screen
    if (first == 'M') return 'M';
    if (first == 'N') continue;
    if (sp.TON == "N") return 'Y';
    break;
  }
  if (UntilConfirmed([&] { return TransmitScreen(s, p); }) == 'M') return 'M';
  return UntilConfirmed([&] { return ReceiveScreen(s, p); });
}

}  // namespace fp
