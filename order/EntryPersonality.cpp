// The first screen of a system personality: in-use flag, address and status digits, privacy,
// admissions, carrier timer, tone system and group digit. Also the order of a personality's
// three screens and their confirmations.
#include <string>

#include "order/EntryFrame.h"
#include "order/EntryScreens.h"

namespace fp {
namespace {

// With types 3 and 5 of the control box the address and status digits have shorter lists.
constexpr std::string_view ShortADI = "0^1^2^3^";
constexpr std::string_view ShortSDI = "0^1^";
// The privacy sub-fields start empty every time; their defaults depend on PRI.
constexpr std::string_view PriBDTWithPrivacy = "10";

// The three admissions, each with its "codeplug needed" flag on the row below.
struct Admission {
  std::string_view admit;
  std::string_view plg;
};
constexpr Admission Admissions[] = {{"PTA", "PtaPLG"}, {"TKA", "TkaPLG"}, {"SKA", "SkaPLG"}};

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
  else AskField(s, SpsInUse, sp);
  if (!sp.InUse()) return 0;

  auto ask = [&](std::string_view name) { AskField(s, SpsFieldNamed(name), sp); };
  const bool shortLists = ShortListsOfType(cbType);
  const SpsField& adi = SpsFieldNamed("ADI");
  AskField(s, adi, sp, shortLists ? ShortADI : adi.syntax, adi.EntryDefault());
  const SpsField& sdi = SpsFieldNamed("SDI");
  AskField(s, sdi, sp, shortLists ? ShortSDI : sdi.syntax, sdi.EntryDefault());
  ask("PRI");
  const bool privacy = sp.PRI == "Y";
  sp.PriBDT.clear();
  const SpsField& priBdt = SpsFieldNamed("PriBDT");
  AskField(s, priBdt, sp, priBdt.syntax, privacy ? PriBDTWithPrivacy : priBdt.EntryDefault());
  sp.MAT.clear();
  ask("MAT");
  sp.MAC.clear();
  // With privacy MAC offers "N" first.
  if (privacy) AskField(s, SpsFieldNamed("MAC"), sp, "Y^N^", "N");
  else ask("MAC");

  for (const Admission& a : Admissions) {
    ask(a.admit);
    if (shortLists) SpsFieldNamed(a.plg).text.set(sp, "N");
    else ask(a.plg);
  }

  ask("CCT");
  in.Beep();
  ask("TON");
  if (sp.TON == "N") return AskOk(s);
  ask("PRE");
  ask("DUR");
  if (sp.TON == "BZV" || sp.TON == "BEE") ask("BAS");
  else sp.BAS = "N";
  if (shortLists) sp.DtmMode = "N";
  else ask("DtmMode");
  if (sp.DtmMode == "Y" && !shortLists) ask("PAU");
  ask("GRP");
  if (sp.GRP != "N") {
    do {
      ask("POS");
    } while (!GroupPositionsWellFormed(sp.POS));
  }
  ask("GrpBDT");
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
