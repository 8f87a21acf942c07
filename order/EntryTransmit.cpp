// The transmit-telegram screen of a personality, with the identity time after TOE, the
// acknowledge time after the AC telegrams, and BYE with the DTM telegram in DTM mode.
#include <string>

#include "order/EntryFrame.h"
#include "order/EntryScreens.h"

namespace fp {
namespace {

constexpr std::string_view FullColumns = "DigPreDurTonFol";
constexpr std::string_view FollowOnColumns = "DigTonPreDur";

// Before the identity time, before the acknowledge time, and after it.
constexpr TelegramRow CallRows[] = {
    {5, "ENC= ", Tg::ENC, FullColumns},
    {6, "SNC= ", Tg::SNC, FullColumns},
    {7, "TNC= ", Tg::TNC, FullColumns},
    {8, "TOF= ", Tg::TOF, FullColumns},
    {9, "TOE= ", Tg::TOE, FullColumns},
};
constexpr TelegramRow AcknowledgeRows[] = {
    {11, "AC1= ", Tg::AC1, FullColumns},
    {12, "AC2= ", Tg::AC2, FullColumns},
    {13, "AC3= ", Tg::AC3, FullColumns},
};
constexpr TelegramRow HangUpRow{15, "HUT= ", Tg::HUT, FullColumns};
constexpr TelegramRow ByeRow{16, "BYE= ", Tg::BYE, FullColumns};
constexpr TelegramRow FollowOnRows[] = {
    {17, "STF= ", Tg::STF, FollowOnColumns},
    {18, "TTF= ", Tg::TTF, FollowOnColumns},
};


// In DTM mode the DTM telegram sends the 16 DTMF digits, each followed by "E".
constexpr std::string_view DtmDigits = "123456789ABCDEF0";

void FillDtmTelegram(Telegram& dtm) {
  for (std::size_t k = 0; k < dtm.Dig.size(); ++k) {
    const char digit[2] = {DtmDigits[k], 'E'};
    dtm.Dig[k] = std::string_view(digit, 2);
  }
  dtm.TON = "DTM";
  dtm.PRE = "S";
  dtm.DUR = "S";
  dtm.Fol1 = "N";
}

// Out of use, with the digits behind digit 1 emptied as the digit entry leaves them.
void TakeOutOfUse(Telegram& tel) {
  tel.Dig[0] = "N";
  for (std::size_t k = 1; k < tel.Dig.size(); ++k) tel.Dig[k].clear();
}

}  // namespace

char TransmitScreen(FieldPrg& s, int p) {
  SpsSlot& sp = s.order.Sps[static_cast<std::size_t>(p)];
  DrawEntryFrame(s, TitleKeepPersonality, PersonalityScreenName(" << Input:   SPS=", p));
  s.in.WriteAt(1, 3, "Signal-Digits      (TX - Telegrams)              TON PRE  DUR   FOL PRE  DUR");

  for (const TelegramRow& r : CallRows) EditTelegram(s, sp, r);
  if (sp.Tel[Tg::TOE].InUse()) AskField(s, SpsFieldNamed("IDT"), sp);
  for (const TelegramRow& r : AcknowledgeRows) EditTelegram(s, sp, r);
  AskField(s, SpsFieldNamed("ACT"), sp);
  EditTelegram(s, sp, HangUpRow);
  if (sp.DtmMode == "Y" && !ShortListsOfType(s.order.CbType)) {
    EditTelegram(s, sp, ByeRow);
    FillDtmTelegram(sp.Tel[Tg::DTM]);
  } else {
    TakeOutOfUse(sp.Tel[Tg::BYE]);
    TakeOutOfUse(sp.Tel[Tg::DTM]);
  }
  for (const TelegramRow& r : FollowOnRows) EditTelegram(s, sp, r);
  return AskOk(s);
}

}  // namespace fp
