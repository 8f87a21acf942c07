// The screens that EnterOrder runs in turn. Each draws itself on a cleared screen, edits the
// order in place field by field and ends with its confirmation, whose key it returns
// ('Y', 'N' or 'M'; also in AnswerKey).
#pragma once

#include <string>
#include <string_view>

#include "order/FieldPrg.h"
#include "orderdata/OrderRecord.h"
#include "radio/RadioTypes.h"

namespace fp {

// The comment lines of the order and the text line of the PROM.
char CommentsScreen(FieldPrg& s);

// Radio type, options, serial number, control box and the general parameters.
char GeneralScreen(FieldPrg& s);

// The channel table, 18 channels a page, ended by a channel number "N" or after channel 99.
// lastEdited receives the number of the last channel whose row was edited.
char ChannelScreen(FieldPrg& s, int& lastEdited);
// After the channel table was confirmed: the channels after the last one edited go out of use
// and the channel-guard marks of all slots are cleared.
void CloseChannelTable(OrderRecord& order, int lastEdited);

// The three screens of personality p (0 to 3) with their confirmations. Returns 'M' when the
// user left with Menu, otherwise 'Y' (the personality is done, in use or not).
char PersonalityScreens(FieldPrg& s, int p);

// The first screen of personality p. Returns 0 when the personality is not in use (its screen
// ends after the in-use field, without confirmation), otherwise the confirmation key.
char PersonalityFirstScreen(FieldPrg& s, int p);
// The transmit and receive telegrams of personality p.
char TransmitScreen(FieldPrg& s, int p);
char ReceiveScreen(FieldPrg& s, int p);

// The default offered for ACE: the digits 1, 2, 4, 5 of ENC, SNC, TOF, TOE when in use and
// sent in BZV; "N" when there is none.
std::string AcknowledgeProposal(const SpsSlot& sp);

// Edits one telegram on one row: the label at column 1, then the parts whose word ("Dig",
// "Ton", "Pre", "Dur", "Fol", "Dec") occurs in columns.
void EditTelegram(FieldPrg& s, int row, std::string_view label, Telegram& tel,
                  std::string_view columns);

// One telegram row of the transmit or receive screen.
struct TelegramRow {
  int row;
  std::string_view label;
  Tg::Key tel;
  std::string_view columns;
};
inline void EditTelegram(FieldPrg& s, SpsSlot& sp, const TelegramRow& r) {
  EditTelegram(s, r.row, r.label, sp.Tel[r.tel], r.columns);
}

// Frequency limits in MHz of the radio's transmitter or receiver, from the radio table.
FrequencyLimits BandLimits(const OrderRecord& order, Side side);

// The volume lists of the general screen, cut from "0^1^2^3^4^5^6^7^8^".
std::string VolumesFrom(std::string_view miv);                        // from MIV on
std::string VolumesBetween(std::string_view miv, std::string_view mav);  // MIV to MAV, no final "^"

}  // namespace fp
