#include "orderdata/OrderRecord.h"

#include <stdexcept>
#include <string>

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
  for (const SpsField& f : SpsFields)
    if (f.text.set != nullptr) f.text.set(*this, f.deflt);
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

const SpsField& SpsFieldNamed(std::string_view name) {
  for (const SpsField& f : SpsFields)
    if (f.name == name) return f;
  throw std::logic_error("no personality field " + std::string(name));
}

void LoadDefaults(OrderRecord& o, const ProductionData& prod) {
  for (const OrderField& f : OrderFields)
    if (f.text.set != nullptr) f.text.set(o, f.deflt);
  o.Fnr = DefaultFnr(prod);
  o.CbType = 1;
  o.EncTones.fill(0);
  o.DecTones.fill(0);

  // Every field of a slot but the marks, which only ClearChannelMarks and the calculation set.
  for (ChannelSlot& c : o.Channels) {
    const LString<1> cge = c.CgeMark, cgd = c.CgdMark;
    c = ChannelSlot{};
    c.CgeMark = cge;
    c.CgdMark = cgd;
  }

  for (SpsSlot& p : o.Sps) {
    p = SpsSlot{};
    for (Telegram& t : p.Tel) ResetTelegram(t);
  }
  o.Sps[0].SPS = "Y";
}

void ClearChannelMarks(OrderRecord& order) {
  for (ChannelSlot& c : order.Channels) {
    c.CgeMark = " ";
    c.CgdMark = " ";
  }
}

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
