// The channel screen: one row per channel, 18 channels a page, frequencies checked against the
// band of the radio type and channel-guard codes against the CTCSS group.
#include <cstdio>
#include <string>

#include "order/EntryFrame.h"
#include "order/EntryScreens.h"

namespace fp {
namespace {

constexpr int ChannelsPerPage = 18;
constexpr int FirstChannelRow = 4;

// Columns of a channel row; the frequency and channel-guard fields take their ranges from the
// band and the group when the screen starts.
constexpr FieldSpec FieldCHF{0, "", 1, 1, 2, "N", "N^", 1, 99, 0, 80};
constexpr FieldSpec FieldTXF{0, "", 1, 5, 10, "?", "0.000000^", 0, 0, 6, 81};
constexpr FieldSpec FieldRXF{0, "", 1, 16, 10, "?", "0.000000^", 0, 0, 6, 82};
constexpr FieldSpec FieldCGE{0, "", 1, 29, 6, "N", "", 0, 0, 1, 83};
constexpr FieldSpec FieldCGD{0, "", 1, 37, 6, "N", "", 0, 0, 1, 84};
constexpr FieldSpec FieldPOW{0, "", 1, 45, 1, "N", "Y^N^", 0, 0, 0, 85};
constexpr FieldSpec FieldPLG{0, "", 1, 51, 1, "N", "Y^N^", 0, 0, 0, 86};
constexpr FieldSpec FieldSPS{0, "", 1, 57, 1, "0", "0^1^2^3^", 0, 0, 0, 87};

// Channel-guard codes by the CTCSS group: a list, and a range of tone frequencies.
struct GuardCodes {
  std::string_view list;
  double min;
  double max;
};
constexpr GuardCodes GuardAB{"0^1^2^3^4^5^6^7^8^9^A^B^C^D^E^CS^N^", 0, 0};
constexpr GuardCodes GuardC{"0^1^2^3^CS^N^", 0, 0};
constexpr GuardCodes GuardN{"CS^N^", 67.0, 210.7};
// A group other than A, B, C or N (kept from an order file) accepts everything that any
// group accepts, so that the codes can be entered and the group corrected afterwards.
constexpr GuardCodes GuardUnknown{"0^1^2^3^4^5^6^7^8^9^A^B^C^D^E^CS^N^", 67.0, 210.7};

GuardCodes GuardCodesFor(const LString<1>& cgg) {
  switch (cgg[0]) {
    case 'A':
    case 'B': return GuardAB;
    case 'C': return GuardC;
    case 'N': return GuardN;
    default: return GuardUnknown;
  }
}

// A frequency as the field shows it: 6 decimals in 10 characters.
LString<80> FrequencyText(double mhz) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%10.6f", mhz);
  return LString<80>(buf);
}

// Edits a frequency; returns the entry as a number (0 for the entry 0.000000). The value
// stored is that number plus one tenth of a hertz.
double AskFrequency(FieldPrg& s, const FieldSpec& f, double& value) {
  LString<80> text = FrequencyText(value);
  Ask(s, f, text);
  const double entry = ValuErr(text.view(), s.in);
  value = entry + FrequencyOffset;
  return entry;
}

// A Y/N field over a flag: shown "Y" or "N", true unless the entry is "N".
void AskFlag(FieldPrg& s, const FieldSpec& f, bool& flag) {
  LString<80> text(flag ? "Y" : "N");
  Ask(s, f, text);
  flag = text != "N";
}

void AskPersonality(FieldPrg& s, const FieldSpec& f, int& sps) {
  LString<80> text(std::to_string(sps));
  Ask(s, f, text);
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '3') sps = text[0] - '0';
}

void DrawChannelPage(FieldPrg& s) {
  DrawEntryFrame(s, TitleKeepGeneral, " << Input: Channels >>");
  s.in.WriteAt(1, 3, "CHF ,TXF       ,RXF        ,CGE    ,CGD    ,PWR  ,PLG  ,SPS");
}

}  // namespace

FrequencyLimits BandLimits(const OrderRecord& order, Side side) {
  return SideBand(order.TYP.view(), side, order.OptA.view(), order.OptB.view()).limits;
}

char ChannelScreen(FieldPrg& s, int& lastEdited) {
  OrderRecord& o = s.order;
  const FrequencyLimits tx = BandLimits(o, Side::Transmit);
  const FrequencyLimits rx = BandLimits(o, Side::Receive);
  const GuardCodes guard = GuardCodesFor(o.CGG);

  FieldSpec txf = FieldTXF, rxf = FieldRXF, cge = FieldCGE, cgd = FieldCGD;
  txf.min = tx.lower, txf.max = tx.upper;
  rxf.min = rx.lower, rxf.max = rx.upper;
  cge.syntax = cgd.syntax = guard.list;
  cge.min = cgd.min = guard.min;
  cge.max = cgd.max = guard.max;

  lastEdited = 0;
  for (int no = 1; no <= ChannelCount; ++no) {
    const int row = FirstChannelRow + (no - 1) % ChannelsPerPage;
    if (row == FirstChannelRow) DrawChannelPage(s);
    ChannelSlot& ch = o.Channel(no);
    lastEdited = no;

    Ask(s, OnRow(FieldCHF, row), ch.CHF);
    if (ch.CHF == "N") break;  // the table ends at this channel
    AskFrequency(s, OnRow(txf, row), ch.TXF);
    if (AskFrequency(s, OnRow(rxf, row), ch.RXF) == 0) {
      ch.RXF = ch.TXF;  // receive on the transmit frequency
      s.in.WriteAt(rxf.valueCol, row, FrequencyText(ch.RXF).view());
    }
    Ask(s, OnRow(cge, row), ch.CGE);
    Ask(s, OnRow(cgd, row), ch.CGD);
    AskFlag(s, OnRow(FieldPOW, row), ch.POW);
    if (ShortListsOfType(o.CbType)) ch.PLG = false;
    else AskFlag(s, OnRow(FieldPLG, row), ch.PLG);
    AskPersonality(s, OnRow(FieldSPS, row), ch.SPS);
  }
  return AskOk(s);
}

void CloseChannelTable(OrderRecord& order, int lastEdited) {
  for (int no = lastEdited + 1; no <= ChannelCount; ++no) order.Channel(no).CHF = "N";
  ClearChannelMarks(order);
}

}  // namespace fp
