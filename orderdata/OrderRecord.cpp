#include "orderdata/OrderRecord.h"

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

OrderRecord::OrderRecord() { LoadDefaults(*this, ProductionData{}); }

LString<12> DefaultFnr(const ProductionData& prod) {
  LString<12> fnr("F");
  if (prod.ProdYear.size() >= 2) fnr += prod.ProdYear[1];
  fnr += prod.ProdWeek.view();
  fnr += "6M000001";
  return fnr;
}

void LoadDefaults(OrderRecord& o, const ProductionData& prod) {
  o.Txt.clear();

  o.TYP = "RZN6112S25CxL";
  o.OptA = "0";
  o.OptB = "0";
  o.OptC = "0";
  o.OptE = "F";
  o.OptG = "0";
  o.OptH = "0";
  o.CB = "6001";
  o.CbType = 1;
  o.CBT = "1";
  o.Fnr = DefaultFnr(prod);
  o.CNU = "0001";
  o.IOL = "1";
  o.ODA = "1";
  o.TIO = "N";
  o.CDI = "2";
  o.GTE = "N";
  o.CGG = "N";

  o.EncTones.fill(0);
  o.DecTones.fill(0);

  o.MIV = "0";
  o.MAV = "8";
  o.DEV = "N";
  o.GCV = "P";
  o.ACA = "6";
  o.ALT = "1.0";
  o.AFB = "Y";
  o.RPL = "N";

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
