// The general screen: the radio type typed into its code in place, the options, the serial
// number, the control box with its type, and the general parameters in two columns.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "order/EntryFrame.h"
#include "order/EntryScreens.h"

namespace fp {
namespace {

// The editable characters of the type code: their position in TYP (counted from 0, see
// radio/RadioTypes.h), field on row 3; each offers its characters of TYP's default. The models
// offered come from the radio table.
struct TypePart {
  std::size_t at;
  FieldSpec field;
};
constexpr TypePart TypeModel{typ::TxBand, {3, "", 1, 15, typ::ModelLength, "", "", 0, 0, 0, 2}};
constexpr TypePart TypeCode{typ::Code, {3, "", 1, 19, 2, "", "01^06^10^15^25^", 0, 0, 0, 7}};
constexpr TypePart TypeLetter{typ::Letter, {3, "", 1, 23, 1, "", "L^R^P^", 0, 0, 0, 3}};

// The volumes from which the lists of MAV, GCV and ACA are cut: the list of MIV.
std::string_view AllVolumes() { return OrderFieldNamed("MIV").syntax; }

// Options A and B take what the radio table gives their band digit: "L" or "H" for '7',
// otherwise only "0".
void AskBandOption(FieldPrg& s, std::string_view name, char bandDigit) {
  const OptionChoice choice = OptionsOf(bandDigit);
  const OrderField& row = OrderFieldNamed(name);
  FieldSpec f = SpecOf(row);
  f.deflt = choice.deflt;
  f.syntax = choice.syntax;
  if (!choice.withOptions) f.help = row.entry.noChoiceHelp;
  AskField(s, row, s.order, f);
}

// Copy and Overwrite count from 1, as the field editor's text helpers do.
void AskTypePart(FieldPrg& s, const TypePart& part, std::string_view syntax) {
  const auto width = static_cast<std::size_t>(part.field.width);
  LString<80> work(Copy(s.order.TYP.view(), part.at + 1, width));
  Ask(s, part.field, work, syntax, Copy(OrderFieldNamed("TYP").deflt, part.at + 1, width));
  Overwrite(s.order.TYP, work.view(), part.at + 1);
}
void AskTypePart(FieldPrg& s, const TypePart& part) { AskTypePart(s, part, part.field.syntax); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsVolume(std::string_view v) { return v.size() == 1 && v[0] >= '0' && v[0] <= '8'; }

// Characters 2 to 4 decimal digits and "6M" as characters 5 and 6.
bool SerialNumberWellFormed(const LString<12>& fnr) {
  return fnr.size() >= 6 && IsDigit(fnr[1]) && IsDigit(fnr[2]) && IsDigit(fnr[3]) &&
         fnr[4] == '6' && fnr[5] == 'M';
}

// CB and CBT, both asked from empty (Esc leaves them empty), until CBT is the digit that
// belongs to CB; then CbType is that number.
void AskControlBox(FieldPrg& s) {
  OrderRecord& o = s.order;
  const std::string texts = ControlBoxTexts(), digits = ControlBoxTypeDigits();
  const FieldSpec fieldCB = SpecOf(OrderFieldNamed("CB")), fieldCBT = SpecOf(OrderFieldNamed("CBT"));
  for (;;) {
    LString<80> work;
    Ask(s, fieldCB, work, texts, o.CB.view());
    o.CB = work;
    const ControlBox* box = ControlBoxByText(o.CB.view());
    const char digit = box != nullptr ? static_cast<char>('0' + box->type) : 0;
    if (digit != 0) o.CBT = std::string_view(&digit, 1);

    work.clear();
    Ask(s, fieldCBT, work, digits, o.CBT.view());
    o.CBT = work;
    if (digit != 0 && o.CBT.size() == 1 && o.CBT[0] == digit) break;
  }
  o.CbType = CbTypeFromCbt(o.CBT.view());
}

// The fields of the two columns in the order they are asked: down the left column, then down
// the right one.
std::vector<const OrderField*> ColumnFields() {
  std::vector<const OrderField*> fields;
  for (const OrderField& f : OrderFields)
    if (f.entry.screen == EntryScreen::GeneralColumns) fields.push_back(&f);
  std::sort(fields.begin(), fields.end(), [](const OrderField* a, const OrderField* b) {
    return std::pair(a->entry.labelCol, a->entry.row) < std::pair(b->entry.labelCol, b->entry.row);
  });
  return fields;
}

// The lists that earlier answers cut: MAV from MIV on, GCV and ACA between MIV and MAV. Empty
// for a field with its own list.
std::string DependentList(const OrderRecord& o, std::string_view name) {
  if (name == "MAV") return VolumesFrom(o.MIV.view());
  if (name == "GCV") return VolumesBetween(o.MIV.view(), o.MAV.view()) + "^P^";
  if (name == "ACA") return VolumesBetween(o.MIV.view(), o.MAV.view()) + "^N^";
  return {};
}

}  // namespace

std::string VolumesFrom(std::string_view miv) {
  std::string list(AllVolumes());
  // A MIV outside 0 to 8 (kept with Esc from an order file) cuts nothing: all volumes are
  // offered, so that the user can correct it.
  if (IsVolume(miv)) list.erase(0, list.find(miv[0]));
  return list;
}

std::string VolumesBetween(std::string_view miv, std::string_view mav) {
  std::string list = VolumesFrom(miv);
  // A MAV outside 0 to 8 or below MIV cuts nothing either: the volumes up to 8 are offered.
  const std::size_t at = IsVolume(mav) ? list.find(mav[0]) : std::string::npos;
  if (at != std::string::npos) list.erase(at + 1);
  else list.pop_back();  // the final "^"
  return list;
}

char GeneralScreen(FieldPrg& s) {
  Inputs& in = s.in;
  OrderRecord& o = s.order;
  in.TrimInput = false;
  in.UpperInput = true;
  DrawEntryFrame(s, TitleKeepGeneral, " << Input: General >>");

  in.WriteAt(1, 3, "Radio:    RZN6...S..Cx.");
  AskTypePart(s, TypeModel, ModelList());
  AskTypePart(s, TypeCode);
  AskTypePart(s, TypeLetter);

  in.WriteAt(1, 4, "Options:");
  AskBandOption(s, "OptA", o.TYP[typ::TxBand]);
  AskBandOption(s, "OptB", o.TYP[typ::RxBand]);
  for (std::string_view option : {"OptC", "OptE", "OptG", "OptH"}) AskField(s, OrderFieldNamed(option));

  const LString<12> defaultFnr = DefaultFnr(s.prod);
  const OrderField& serialNo = OrderFieldNamed("Fnr");
  do {
    AskField(s, serialNo, serialNo.syntax, defaultFnr.view());
  } while (!SerialNumberWellFormed(o.Fnr));

  AskControlBox(s);

  in.TrimInput = true;
  for (const OrderField* f : ColumnFields()) {
    if (f->name == "ALT" && o.ACA == "N") {
      o.ALT = "0";  // no alert: no alarm time
      continue;
    }
    const std::string list = DependentList(o, f->name);
    AskField(s, *f, list.empty() ? f->syntax : std::string_view(list), f->EntryDefault());
  }
  return AskOk(s);
}

}  // namespace fp
