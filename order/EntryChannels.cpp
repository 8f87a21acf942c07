// The channel screen: one row per channel, 18 channels a page, frequencies checked against the
// band of the radio type and channel-guard codes against the CTCSS group.
#include <array>
#include <cstddef>
#include <string>

#include "order/EntryFrame.h"
#include "order/EntryScreens.h"

namespace fp {
namespace {

constexpr int ChannelsPerPage = 18;
constexpr int FirstChannelRow = 4;

// The entry field of a channel row's column; the frequency and channel-guard fields take their
// ranges and lists from the band and the group when the screen starts.
constexpr FieldSpec ColumnOf(const ChannelField& f) {
  const ChannelColumn& e = f.entry;
  return {0, "", 1, e.valueCol, e.width, e.deflt, f.syntax, e.min, e.max, e.decimals, f.help};
}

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

// Edits a frequency; returns the entry as a number (0 for the entry 0.000000). The value
// stored is that number plus one tenth of a hertz.
double AskFrequency(FieldPrg& s, const FieldSpec& spec, double& value) {
  LString<80> text(FrequencyText(value));
  Ask(s, spec, text);
  const double entry = ValuErr(text.view(), s.in);
  value = entry + FrequencyOffset;
  return entry;
}

// Edits the field of the row in the slot as the entry field given describes it. A flag is
// shown "Y" or "N" and is true unless the entry is "N"; a personality takes a digit 0..3.
// Returns the entry of a frequency (0 for the entry 0.000000), otherwise 0.
double AskSlot(FieldPrg& s, const ChannelField& f, const FieldSpec& spec, ChannelSlot& c) {
  const SlotAccess& a = f.access;
  LString<80> text(SlotText(f, c));
  switch (f.value) {
    case SlotValue::Frequency: return AskFrequency(s, spec, c.*a.frequency);
    case SlotValue::Text:
      Ask(s, spec, text);
      a.text.set(c, text.view());
      break;
    case SlotValue::Flag:
      Ask(s, spec, text);
      c.*a.flag = text != "N";
      break;
    case SlotValue::Personality:
      Ask(s, spec, text);
      if (text.size() == 1 && text[0] >= '0' && text[0] <= '3') c.*a.number = text[0] - '0';
      break;
  }
  return 0;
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

  // The columns in the order of the table, with what the band and the group decide.
  std::array<FieldSpec, std::size(ChannelFields)> spec{};
  for (std::size_t k = 0; k < spec.size(); ++k) spec[k] = ColumnOf(ChannelFields[k]);
  auto column = [&](std::string_view name) -> FieldSpec& {
    return spec[static_cast<std::size_t>(&ChannelFieldNamed(name) - ChannelFields)];
  };
  column("TXF").min = tx.lower, column("TXF").max = tx.upper;
  column("RXF").min = rx.lower, column("RXF").max = rx.upper;
  for (const char* cg : {"CGE", "CGD"}) {
    column(cg).syntax = guard.list;
    column(cg).min = guard.min;
    column(cg).max = guard.max;
  }
  const bool shortLists = ShortListsOfType(o.CbType);

  lastEdited = 0;
  for (int no = 1; no <= ChannelCount; ++no) {
    const int row = FirstChannelRow + (no - 1) % ChannelsPerPage;
    if (row == FirstChannelRow) DrawChannelPage(s);
    ChannelSlot& ch = o.Channel(no);
    lastEdited = no;

    for (std::size_t k = 0; k < spec.size(); ++k) {
      const ChannelField& f = ChannelFields[k];
      const FieldSpec& at = OnRow(spec[k], row);
      if (f.name == "PLG" && shortLists) {
        ch.PLG = false;
        continue;
      }
      const double entry = AskSlot(s, f, at, ch);
      if (f.name == "CHF" && ch.CHF == "N") return AskOk(s);  // the table ends at this channel
      if (f.name == "RXF" && entry == 0) {
        ch.RXF = ch.TXF;  // receive on the transmit frequency
        s.in.WriteAt(at.valueCol, row, FrequencyText(ch.RXF));
      }
    }
  }
  return AskOk(s);
}

void CloseChannelTable(OrderRecord& order, int lastEdited) {
  for (int no = lastEdited + 1; no <= ChannelCount; ++no) order.Channel(no).CHF = "N";
  ClearChannelMarks(order);
}

}  // namespace fp
