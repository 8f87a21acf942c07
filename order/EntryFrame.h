// What every order entry screen shares: the frame, the confirmation, the description of one
// field, and replacing characters of a text in place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/LString.h"
#include "orderdata/ControlBox.h"
#include "order/FieldPrg.h"

namespace fp {

// The two columns of the entry screens: a 23-character label and its value.
constexpr int LeftLabelCol = 1;
constexpr int LeftValueCol = 25;
constexpr int RightLabelCol = 41;
constexpr int RightValueCol = 65;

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
