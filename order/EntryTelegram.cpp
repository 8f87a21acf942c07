// One telegram on one screen row: up to 16 signal digits, then its tone system, preamble and
// duration, and its follow-on telegrams, as far as the row's columns ask for them.
#include <string>

#include "order/EntryFrame.h"
#include "order/EntryScreens.h"

namespace fp {
namespace {

constexpr int FirstDigitCol = 5;
constexpr int DigitStep = 3;

// A first digit naming one of these telegrams makes the telegram a reference to it.
constexpr std::string_view ReferableTelegrams =
    "ENC~SNC~TNC~TOF~TOE~AC1~AC2~HUT~STF~TTF~FTF~DEC~PDE~CLD~ADE~SDE~TDE~FDE";

constexpr FieldSpec FieldTON{0, "", 1, 50, 3, "S", "S^ZV1^ZV2^ZV3^CCI^EEA^VDE^BZV^BEE^", 0, 0, 0, 70};
constexpr FieldSpec FieldPRE{0, "", 1, 54, 4, "S", "S^N^", 10, 2540, 0, 74};
constexpr FieldSpec FieldDUR{0, "", 1, 59, 4, "S", "S^", 10, 2540, 0, 75};
constexpr FieldSpec FieldFolRx{0, "", 1, 65, 3, "N", "N^SDE^", 0, 0, 0, 73};
constexpr FieldSpec FieldFolTx{0, "", 1, 65, 3, "N", "N^STF^TTF^", 0, 0, 0, 73};
constexpr FieldSpec FieldFolPre{0, "", 1, 69, 4, "S", "S^N^2^", 10, 2540, 0, 74};
constexpr FieldSpec FieldFolDur{0, "", 1, 74, 4, "S", "S^", 10, 2540, 0, 75};

// Help for the digits by the telegram's tone system.
int DigitHelp(const Telegram& tel) {
  if (tel.TON == "BZV") return 58;
  if (tel.TON == "BEE") return 62;
  if (tel.TON == "DTM") return 66;
  return 57;
}

bool IsReference(const LString<3>& dig) {
  return dig.size() == 3 && ReferableTelegrams.find(dig.view()) != std::string_view::npos;
}

void ClearDigitsFrom(Telegram& tel, std::size_t first) {
  for (std::size_t k = first; k < tel.Dig.size(); ++k) tel.Dig[k].clear();
}

// The digits, contiguous from digit 1. Returns false when the telegram ends with its first
// digit ("N": not in use; or a reference to another telegram).
bool AskDigits(FieldPrg& s, int row, Telegram& tel) {
  const int help = DigitHelp(tel);
  for (std::size_t k = 0; k < tel.Dig.size(); ++k) {
    const FieldSpec f{row, "", 1, FirstDigitCol + DigitStep * static_cast<int>(k), 3, "N", "@", 0, 0, 0, help};
    do {
      Ask(s, f, tel.Dig[k]);
    } while (tel.Dig[k].empty() || tel.Dig[k] == "Y");
    if (k == 0) {
      if (tel.Dig[0] == "N" || IsReference(tel.Dig[0])) {
        ClearDigitsFrom(tel, 1);
        return false;
      }
    } else if (tel.Dig[k] == "N") {
      ClearDigitsFrom(tel, k);
      break;
    }
  }
  return true;
}

bool Has(std::string_view columns, std::string_view word) {
  return columns.find(word) != std::string_view::npos;
}

}  // namespace

void EditTelegram(FieldPrg& s, int row, std::string_view label, Telegram& tel,
                  std::string_view columns) {
  s.in.WriteAt(1, row, label);
  if (Has(columns, "Dig") && !AskDigits(s, row, tel)) return;
  if (tel.Dig[0] == "N") return;

  if (Has(columns, "Ton")) Ask(s, OnRow(FieldTON, row), tel.TON);
  if (Has(columns, "Pre")) Ask(s, OnRow(FieldPRE, row), tel.PRE);
  if (Has(columns, "Dur")) Ask(s, OnRow(FieldDUR, row), tel.DUR);
  if (!Has(columns, "Fol")) return;

  if (Has(columns, "Dec")) {
    // Receive telegrams: the follow-ons take the standard preamble and duration.
    const FieldSpec fol = OnRow(FieldFolRx, row);
    Ask(s, fol, tel.Fol1);
    tel.Pre1 = "S";
    tel.Dur1 = "S";
    if (tel.Fol1 != "N") Ask(s, fol, tel.Fol2);
    tel.Pre2 = "S";
    tel.Dur2 = "S";
    return;
  }
  const FieldSpec fol = OnRow(FieldFolTx, row);
  const FieldSpec pre = OnRow(FieldFolPre, row);
  const FieldSpec dur = OnRow(FieldFolDur, row);
  Ask(s, fol, tel.Fol1);
  if (tel.Fol1 == "N") return;
  Ask(s, pre, tel.Pre1);
  Ask(s, dur, tel.Dur1);
  Ask(s, fol, tel.Fol2);
  if (tel.Fol2 == "N") return;
  Ask(s, pre, tel.Pre2);
  Ask(s, dur, tel.Dur2);
}

}  // namespace fp
