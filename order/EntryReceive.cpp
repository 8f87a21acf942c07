// The receive-telegram screen of a personality, with the silent flag after PDE, the
// acknowledge fields after ADE, and the DTM telegram in DTM mode.
#include <string>

#include "order/EntryFrame.h"
#include "order/EntryScreens.h"

namespace fp {
namespace {

constexpr std::string_view DecoderColumns = "DecDigFol";
constexpr std::string_view DigitsOnly = "DecDig";

constexpr TelegramRow DEC{5, "DEC= ", Tg::DEC, DecoderColumns};
constexpr TelegramRow PDE{6, "PDE= ", Tg::PDE, DecoderColumns};
constexpr TelegramRow CLD{8, "CLD= ", Tg::CLD, DecoderColumns};
constexpr TelegramRow ADE{9, "ADE= ", Tg::ADE, DecoderColumns};
constexpr TelegramRow SDE{14, "SDE= ", Tg::SDE, DigitsOnly};
constexpr TelegramRow DTM{18, "DTM= ", Tg::DTM, DigitsOnly};


// The transmit telegrams that an acknowledge can answer, with the digit that names each.
struct Acknowledged {
  Tg::Key tel;
  char digit;
};
constexpr Acknowledged AcknowledgedTelegrams[] = {
    {Tg::ENC, '1'}, {Tg::SNC, '2'}, {Tg::TOF, '4'}, {Tg::TOE, '5'}};

}  // namespace

// The ACE proposal: the digits of the telegrams above that are in use and sent in BZV,
// by their own tone system or by the personality's; "N" when there is none.
std::string AcknowledgeProposal(const SpsSlot& sp) {
  std::string proposal;
  for (const Acknowledged& a : AcknowledgedTelegrams) {
    const Telegram& t = sp.Tel[a.tel];
    if (t.InUse() && (t.TON == "BZV" || (sp.TON == "BZV" && t.TON == "S"))) proposal += a.digit;
  }
  return proposal.empty() ? "N" : proposal;
}

char ReceiveScreen(FieldPrg& s, int p) {
  SpsSlot& sp = s.order.Sps[static_cast<std::size_t>(p)];
  DrawEntryFrame(s, TitleKeepPersonality, PersonalityScreenName(" << Input:  SPS=", p));
  s.in.WriteAt(1, 3, "Signal-Digits    (RX - Telegrams)                               FOL        ");

  EditTelegram(s, sp, DEC);
  EditTelegram(s, sp, PDE);
  AskField(s, SpsFieldNamed("SIL"), sp);
  EditTelegram(s, sp, CLD);
  EditTelegram(s, sp, ADE);
  if (sp.Tel[Tg::ADE].InUse()) {
    const std::string proposal = AcknowledgeProposal(sp);
    const SpsField& ace = SpsFieldNamed("ACE");
    AskField(s, ace, sp, ace.syntax, proposal);  // the proposal instead of the default
    AskField(s, SpsFieldNamed("REP"), sp);
    AskField(s, SpsFieldNamed("RTI"), sp);
  }
  EditTelegram(s, sp, SDE);
  if (sp.DtmMode == "Y") EditTelegram(s, sp, DTM);
  return AskOk(s);
}

}  // namespace fp
