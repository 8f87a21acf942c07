// The general screen: the radio type typed into its code in place, the options, the serial
// number, the control box with its type, and the general parameters in two columns.
#include <string>

#include "order/EntryFrame.h"
#include "order/EntryScreens.h"

namespace fp {
namespace {

// The editable characters of the type code: their position in TYP (counted from 0, see
// radio/RadioTypes.h), field on row 3. The models offered come from the radio table.
struct TypePart {
  std::size_t at;
  FieldSpec field;
};
constexpr TypePart TypeModel{typ::TxBand, {3, "", 1, 15, typ::ModelLength, "112", "", 0, 0, 0, 2}};
constexpr TypePart TypeCode{typ::Code, {3, "", 1, 19, 2, "25", "01^06^10^15^25^", 0, 0, 0, 7}};
constexpr TypePart TypeLetter{typ::Letter, {3, "", 1, 23, 1, "L", "L^R^P^", 0, 0, 0, 3}};

// The options on row 4. A and B depend on the band digits of the model (see BandOption).
constexpr FieldSpec OptionC{4, "C", 17, 18, 1, "0", "0^D^", 0, 0, 0, 6};
constexpr FieldSpec OptionE{4, "E", 23, 24, 1, "F", "F^", 0, 0, 0, 8};
constexpr FieldSpec OptionG{4, "G", 29, 30, 1, "0", "0^B^C^", 0, 0, 0, 10};
constexpr FieldSpec OptionH{4, "H", 32, 33, 1, "0", "0^A^B^", 0, 0, 0, 11};

constexpr FieldSpec SerialNo{5, "SerialNo:", 1, 13, 12, "", "@", 0, 0, 0, 9};
// Their lists come from the control-box table.
constexpr FieldSpec FieldCB{5, "CB", 30, 32, 4, "", "", 0, 0, 0, 39};
constexpr FieldSpec FieldCBT{7, "CB Type:   CBT=", 1, 17, 1, "", "", 0, 0, 0, 49};

// Left column.
constexpr FieldSpec FieldCNU{9, "Codeplug Number:   CNU=", LeftLabelCol, LeftValueCol, 4, "0001", "", 1, 9999, 0, 12};
constexpr FieldSpec FieldIOL{11, "Ext. I/O-Lines:    IOL=", LeftLabelCol, LeftValueCol, 1, "1", "1^2^", 0, 0, 0, 33};
constexpr FieldSpec FieldODA{13, "ON/OFF key disab:  ODA=", LeftLabelCol, LeftValueCol, 1, "1", "0^1^2^", 0, 0, 0, 40};
constexpr FieldSpec FieldTIO{14, " Time Off Timer:  ,TIO=", LeftLabelCol, LeftValueCol, 4, "N", "N^", 10, 2540, 0, 41};
constexpr FieldSpec FieldCDI{16, "Channel Digits:    CDI=", LeftLabelCol, LeftValueCol, 1, "2", "0^1^2^", 0, 0, 0, 15};
constexpr FieldSpec FieldGTE{17, "Grouptone Entry:   GTE=", LeftLabelCol, LeftValueCol, 1, "N", "Y^N^", 0, 0, 0, 38};
constexpr FieldSpec FieldCGG{18, "CTCSS Group:       CGG=", LeftLabelCol, LeftValueCol, 1, "N", "A^B^C^N^", 0, 0, 0, 34};
constexpr FieldSpec FieldRPL{19, "Power Reduction:   RPL=", LeftLabelCol, LeftValueCol, 4, "N   ", "N^", 0.6, 7.0, 1, 24};

// Right column; the lists of MAV, GCV and ACA are cut from the volumes by MIV and MAV.
constexpr std::string_view AllVolumes = "0^1^2^3^4^5^6^7^8^";
constexpr FieldSpec FieldMIV{7, "Min.Volume:        MIV=", RightLabelCol, RightValueCol, 1, "0", AllVolumes, 0, 0, 0, 43};
constexpr FieldSpec FieldMAV{8, "Max.Volume:        MAV=", RightLabelCol, RightValueCol, 1, "8", "", 0, 0, 0, 44};
constexpr FieldSpec FieldDEV{9, "Default Volume:    DEV=", RightLabelCol, RightValueCol, 1, "N", "0^1^2^3^4^5^6^7^8^N^", 0, 0, 0, 35};
constexpr FieldSpec FieldGCV{10, "Group Call Vol:    GCV=", RightLabelCol, RightValueCol, 1, "P", "", 0, 0, 0, 36};
constexpr FieldSpec FieldACA{12, "Alert Volume:      ACA=", RightLabelCol, RightValueCol, 1, "6", "", 0, 0, 0, 13};
constexpr FieldSpec FieldALT{13, " Alarm Time:      ,ALT=", RightLabelCol, RightValueCol, 4, "1.0", "N^", 0, 25, 0, 37};
constexpr FieldSpec FieldAFB{15, "Acoustic Feedb.:   AFB=", RightLabelCol, RightValueCol, 1, "Y", "Y^N^", 0, 0, 0, 14};

// Help texts of the options A and B: for a band digit with options, and for one without.
constexpr int HelpBandOptions = 4;
constexpr int HelpNoBandOption = 5;

// Options A and B take what the radio table gives their band digit: "L" or "H" for '7',
// otherwise only "0".
void AskBandOption(FieldPrg& s, LString<1>& option, std::string_view label, int labelCol,
                   char bandDigit) {
  const OptionChoice choice = OptionsOf(bandDigit);
  FieldSpec f{4, label, labelCol, labelCol + 1, 1, choice.deflt, choice.syntax,
              0, 0, 0, choice.withOptions ? HelpBandOptions : HelpNoBandOption};
  Ask(s, f, option);
}

// Copy and Overwrite count from 1, as the field editor's text helpers do.
void AskTypePart(FieldPrg& s, const TypePart& part, std::string_view syntax) {
  LString<80> work(Copy(s.order.TYP.view(), part.at + 1, static_cast<std::size_t>(part.field.width)));
  Ask(s, part.field, work, syntax, part.field.deflt);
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
  for (;;) {
    LString<80> work;
    Ask(s, FieldCB, work, texts, o.CB.view());
    o.CB = work;
    const ControlBox* box = ControlBoxByText(o.CB.view());
    const char digit = box != nullptr ? static_cast<char>('0' + box->type) : 0;
    if (digit != 0) o.CBT = std::string_view(&digit, 1);

    work.clear();
    Ask(s, FieldCBT, work, digits, o.CBT.view());
    o.CBT = work;
    if (digit != 0 && o.CBT.size() == 1 && o.CBT[0] == digit) break;
  }
  o.CbType = CbTypeFromCbt(o.CBT.view());
}

}  // namespace

std::string VolumesFrom(std::string_view miv) {
  std::string list(AllVolumes);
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
  AskBandOption(s, o.OptA, "A", 11, o.TYP[typ::TxBand]);
  AskBandOption(s, o.OptB, "B", 14, o.TYP[typ::RxBand]);
  Ask(s, OptionC, o.OptC);
  Ask(s, OptionE, o.OptE);
  Ask(s, OptionG, o.OptG);
  Ask(s, OptionH, o.OptH);

  const LString<12> defaultFnr = DefaultFnr(s.prod);
  do {
    Ask(s, SerialNo, o.Fnr, SerialNo.syntax, defaultFnr.view());
  } while (!SerialNumberWellFormed(o.Fnr));

  AskControlBox(s);

  in.TrimInput = true;
  Ask(s, FieldCNU, o.CNU);
  Ask(s, FieldIOL, o.IOL);
  Ask(s, FieldODA, o.ODA);
  Ask(s, FieldTIO, o.TIO);
  Ask(s, FieldCDI, o.CDI);
  Ask(s, FieldGTE, o.GTE);
  Ask(s, FieldCGG, o.CGG);
  Ask(s, FieldRPL, o.RPL);

  Ask(s, FieldMIV, o.MIV);
  Ask(s, FieldMAV, o.MAV, VolumesFrom(o.MIV.view()), FieldMAV.deflt);
  Ask(s, FieldDEV, o.DEV);
  const std::string between = VolumesBetween(o.MIV.view(), o.MAV.view());
  Ask(s, FieldGCV, o.GCV, between + "^P^", FieldGCV.deflt);
  Ask(s, FieldACA, o.ACA, between + "^N^", FieldACA.deflt);
  if (o.ACA == "N") o.ALT = "0";
  else Ask(s, FieldALT, o.ALT);
  Ask(s, FieldAFB, o.AFB);
  return AskOk(s);
}

}  // namespace fp
