// The keys a fleet's table may set in the template's order, and the syntax each value must have:
// the order's field table (orderdata/OrderRecord.h) names the general and personality fields
// and gives each its list and range as the entry screens offer them; the channel's fields are
// added here.
//
//   KEY        a field of the order's general part, under its order file key: Fnr, Txt, Typ,
//              Cb, CBT, CNU, IOL, ODA, TIO, CDI, CGG, RPL, MIV, MAV, DEV, GCV, ACA, ALT, AFB,
//              GTE; the options Opt.A .. Opt.H; Ord, the name of the order and image files
//   KEY.N      channel slot N's field (1..99): CHF, TXF, RXF, CGE, CGD, POW, PLG, SPS
//   KEY.P      personality P's field (0..3): ADI, SDI, PRI, PTA, TKA, SKA, CCT, TON, GRP, ACT,
//              and each of its 21 telegrams ENC .. FDE (the digits; its tone system, preamble,
//              duration and follow-ons stay the template's)
//   LINE.SUB.P a sub-field of a personality's line: PRI.BDT, PRI.MAT, PRI.MAC, PTA.PLG,
//              TKA.PLG, SKA.PLG, TON.PRE, TON.DUR, TON.BAS, TON.PAU, TON.DTM, GRP.POS,
//              GRP.BDT, TOE.IDT, PDE.SIL, ADE.REP, ADE.RTI, ADE.ACE
//
// Keys are taken whatever their case. A channel or personality must be in use in the template.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "orderdata/OrderRecord.h"

namespace fp::fleet {

struct OrderKey {
  int field = -1;   // index into the table of fields
  int number = 0;   // the channel slot or personality, 0 for a general field
  std::string name; // as the table's header wrote it
  bool isOrderName() const;
  bool isFnr() const;
};

// The key of a header cell, or why it is none ("unknown key", "channel 0 does not exist").
std::optional<OrderKey> FindOrderKey(std::string_view header, std::string& why);

// Sets the field to the value; "" when done, otherwise why the value is refused ("TXF takes
// a frequency in MHz, not 15x.0", "channel 7 is not in use in the template"). Ord is not a
// field of the order: the caller takes it.
std::string SetOrderKey(OrderRecord& order, const OrderKey& key, std::string_view value);

// The value as the order holds it (for messages and the fleet's list).
std::string OrderKeyValue(const OrderRecord& order, const OrderKey& key);

// A plain order name: 1 to 8 letters, digits, "_" or "-".
bool PlainOrderName(std::string_view name);

}  // namespace fp::fleet
