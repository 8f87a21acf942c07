/*
 * Fills an order with its defaults and converts channel fields between stored values and text. The
 * defaults come from the field tables in the header: a slot's constructor walks its table and
 * writes each row's default text through the row's accessor, and LoadDefaults does the same for
 * the general part, then replaces the slots with freshly constructed ones. Constructing an
 * OrderRecord runs LoadDefaults, so a new record is complete before anything is read into it.
 */
#include "orderdata/OrderRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "text/Convert.h"
#include "orderdata/ControlBox.h"

namespace fp {

void ResetTelegram(Telegram& t) {
  t.Dig[0] = "N";
  for (int k = 1; k < DigitCount; ++k) t.Dig[static_cast<std::size_t>(k)].clear();
  t.TON = "S";
  t.PRE = "S";
  t.DUR = "S";
  t.Fol1 = "N";
  t.Pre1 = "S";
  t.Dur1 = "S";
  t.Fol2 = "N";
  t.Pre2 = "S";
  t.Dur2 = "S";
}

SpsSlot::SpsSlot() {
  SpsInUse.text.set(*this, SpsInUse.deflt);
  // Telegram rows have no accessor, so they are passed over; Tel gets its defaults from its own
  // initialisers.
  for (const SpsField& f : SpsFields)
    if (f.text.set != nullptr) f.text.set(*this, f.deflt);
}

ChannelSlot::ChannelSlot() {
  for (const ChannelField& f : ChannelFields) SetSlotText(f, *this, f.deflt);
}

// The stored offset does not show: 450.1250001 prints as "450.125000", since it is less than half
// of the last decimal.
std::string FrequencyText(double mhz) {
  char buf[400];  // the longest double in fixed notation has 309 digits before the point
  int n = std::snprintf(buf, sizeof buf, "%10.6f", mhz);
  if (n < 0) return "  0.000000";
  // snprintf returns the length the whole text needs, so it is capped at what the buffer holds.
  return std::string(buf, std::min(static_cast<std::size_t>(n), sizeof buf - 1));
}

std::string SlotText(const ChannelField& f, const ChannelSlot& c) {
  const SlotAccess& a = f.access;
  switch (f.value) {
    case SlotValue::Text: return std::string(a.text.get(c));
    case SlotValue::Frequency: return FrequencyText(c.*a.frequency);
    case SlotValue::Flag: return c.*a.flag ? "Y" : "N";
    case SlotValue::Personality: return std::to_string(c.*a.number);
  }
  return {};
}

void SetSlotText(const ChannelField& f, ChannelSlot& c, std::string_view text) {
  const SlotAccess& a = f.access;
  double number = 0;
  // Infinity and NaN become 0 too; clamp would let a NaN through to the cast to int.
  if (f.value == SlotValue::Frequency || f.value == SlotValue::Personality)
    if (!ValuErrConvert(text, number) || !std::isfinite(number)) number = 0;
  switch (f.value) {
    case SlotValue::Text: a.text.set(c, text); return;
    case SlotValue::Frequency: c.*a.frequency = number; return;
    case SlotValue::Flag: c.*a.flag = text == "Y"; return;
    // The clamp keeps the rounded value within int; "2.6" gives 3.
    case SlotValue::Personality: c.*a.number = static_cast<int>(std::round(std::clamp(number, -1e9, 1e9))); return;
  }
}

OrderRecord::OrderRecord() { LoadDefaults(*this, ProductionData{}); }

LString<12> DefaultFnr(const ProductionData& prod) {
  LString<12> fnr("F");
  if (prod.ProdYear.size() >= 2) fnr += prod.ProdYear[1];
  fnr += prod.ProdWeek.view();
  fnr += "6M000001";
  return fnr;
}

const OrderField& OrderFieldNamed(std::string_view name) {
  for (const OrderField& f : OrderFields)
    if (f.name == name) return f;
  throw std::logic_error("no order field " + std::string(name));
}

const ChannelField& ChannelFieldNamed(std::string_view name) {
  for (const ChannelField& f : ChannelFields)
    if (f.name == name) return f;
  throw std::logic_error("no channel field " + std::string(name));
}

// Looks up by name, not key, because keys repeat: "PriBDT" and "GrpBDT" both have the key "BDT".
const SpsField& SpsFieldNamed(std::string_view name) {
  for (const SpsField& f : SpsFields)
    if (f.name == name) return f;
  throw std::logic_error("no personality field " + std::string(name));
}

void LoadDefaults(OrderRecord& o, const ProductionData& prod) {
  for (const OrderField& f : OrderFields)
    if (f.text.set != nullptr) f.text.set(o, f.deflt);
  // Must follow the loop, which sets Fnr to the table's empty default.
  o.Fnr = DefaultFnr(prod);
  o.CbType = 1;
  o.EncTones.fill(0);
  o.DecTones.fill(0);

  // Every field of a slot but the marks, which only ClearChannelMarks and the calculation set.
  for (ChannelSlot& c : o.Channels) {
    // Assigning a new slot blanks the marks, so they are saved first and put back.
    const LString<1> cge = c.CgeMark, cgd = c.CgdMark;
    c = ChannelSlot{};
    c.CgeMark = cge;
    c.CgdMark = cgd;
  }

  for (SpsSlot& p : o.Sps) {
    p = SpsSlot{};
    for (Telegram& t : p.Tel) ResetTelegram(t);
  }
  // Must follow the loop, as a new SpsSlot has the flag "N".
  o.Sps[0].SPS = "Y";
}

void ClearChannelMarks(OrderRecord& order) {
  for (ChannelSlot& c : order.Channels) {
    c.CgeMark = " ";
    c.CgdMark = " ";
  }
}

// Slots after a gap do not count: with 1, 2 and 4 in use the result is 2.
int ChannelsInUse(const OrderRecord& order) {
  int n = 0;
  while (n < ChannelCount && order.Channels[static_cast<std::size_t>(n)].InUse()) ++n;
  return n;
}

int CbTypeFromCbt(std::string_view cbt) {
  if (cbt.size() != 1 || cbt[0] < '0' || cbt[0] > '9') return 0;
  const ControlBox* box = ControlBoxByType(cbt[0] - '0');
  return box != nullptr ? box->type : 0;
}

}  // namespace fp
