// What every order entry screen shares: the frame, the confirmation, the description of one
// field, and replacing characters of a text in place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/LString.h"
#include "orderdata/ControlBox.h"
#include "orderdata/OrderRecord.h"
#include "order/FieldPrg.h"

namespace fp {

// The two columns of the entry screens (LeftLabelCol ..) come with the order's field table.

// Title characters kept in front of the screen name on row 1.
constexpr std::size_t TitleKeepGeneral = 55;      // comments, general and channel screens
constexpr std::size_t TitleKeepPersonality = 50;  // the three screens of a personality

// Clears the screen and draws row 1 (the start of the title, then the screen name) and the
// rules of rows 2 and 24.
void DrawEntryFrame(FieldPrg& s, std::size_t titleKeep, std::string_view screenName);

// The name of a personality screen: head, the personality number, " >>".
std::string PersonalityScreenName(std::string_view head, int p);

// "ok?   (Yes/No/Menu)" until the key is Y, N or M; Esc counts as M. Returns the key, which
// is also left in AnswerKey.
char AskOk(FieldPrg& s);

// Runs a screen (a callable returning its confirmation key) until it is confirmed with Y or
// left with M; returns that key. N shows the screen again.
template <class Screen>
char UntilConfirmed(Screen&& screen) {
  char key;
  while ((key = screen()) == 'N') {}
  return key;
}

// One field of an entry screen, as its table gives it. No range when min and max are both 0.
struct FieldSpec {
  int row;
  std::string_view label;
  int labelCol;
  int valueCol;
  int width;
  std::string_view deflt;
  std::string_view syntax;
  double min = 0;
  double max = 0;
  int decimals = 0;
  int help = 0;
};

// The same field on another row (the rows of a table share their columns).
constexpr FieldSpec OnRow(FieldSpec f, int row) {
  f.row = row;
  return f;
}

// Edits value with the field's description; syntax and default can be given for a field whose
// list or default depends on earlier answers.
template <std::size_t N>
void Ask(FieldPrg& s, const FieldSpec& f, LString<N>& value) {
  s.in.EditField(f.row, f.label, f.labelCol, value, f.valueCol, f.width, f.deflt, f.min, f.max,
                 f.syntax, f.help, f.decimals);
}
template <std::size_t N>
void Ask(FieldPrg& s, const FieldSpec& f, LString<N>& value, std::string_view syntax,
         std::string_view deflt) {
  s.in.EditField(f.row, f.label, f.labelCol, value, f.valueCol, f.width, deflt, f.min, f.max,
                 syntax, f.help, f.decimals);
}

// The entry field of a row of a field table.
template <class Record>
constexpr FieldSpec SpecOf(const Field<Record>& f) {
  const EntryPlace& e = f.entry;
  return {e.row, e.label, e.labelCol, e.valueCol, e.width, f.EntryDefault(), f.syntax,
          e.min, e.max, e.decimals, f.help};
}

// Edits the field of the row in the record as the entry field given describes it; by default
// the row's own.
template <class Record>
void AskField(FieldPrg& s, const Field<Record>& f, Record& r, const FieldSpec& spec) {
  LString<80> work(f.text.get(r));
  Ask(s, spec, work);
  f.text.set(r, work.view());
}
template <class Record>
void AskField(FieldPrg& s, const Field<Record>& f, Record& r) {
  AskField(s, f, r, SpecOf(f));
}
// The same with the list and default given, for a list or a default that depends on earlier answers.
template <class Record>
void AskField(FieldPrg& s, const Field<Record>& f, Record& r, std::string_view syntax, std::string_view deflt) {
  FieldSpec spec = SpecOf(f);
  spec.syntax = syntax;
  spec.deflt = deflt;
  AskField(s, f, r, spec);
}
// A field of the general part of the order.
inline void AskField(FieldPrg& s, const OrderField& f) { AskField(s, f, s.order); }
inline void AskField(FieldPrg& s, const OrderField& f, std::string_view syntax, std::string_view deflt) {
  AskField(s, f, s.order, syntax, deflt);
}

// Replaces characters of dest from position pos (counted from 1) by the characters of src:
// as many characters as src has are deleted there and src is inserted in their place, so a
// text long enough keeps its length. A dest shorter than pos - 1 is first filled with blanks,
// so src always lands at pos; an empty src changes nothing.
template <std::size_t N>
void Overwrite(LString<N>& dest, std::string_view src, std::size_t pos) {
  if (src.empty() || pos == 0) return;
  std::string text(dest.view());
  const std::size_t at = pos - 1;
  if (text.size() < at) text.resize(at, ' ');
  text.erase(at, src.size());
  text.insert(at, src);
  dest = text;
}

// Characters from..from+count-1 of a text (counted from 1); what lies past its end is left out.
inline std::string_view Copy(std::string_view text, std::size_t from, std::size_t count) {
  if (from == 0 || from > text.size()) return {};
  return text.substr(from - 1, count);
}

}  // namespace fp
