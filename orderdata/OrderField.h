// One field of the order as a row of a table: where the order file holds it, its default, what
// the entry screen offers, where the listing shows it. The record's readers and writers go
// through the rows, so that a field is described once.
#pragma once

#include <cstddef>
#include <string_view>

namespace fp {

// How a field stands in the order file.
enum class FileForm {
  Line,      // a line "KEY=value" of its own: the value up to the line's first comma
  Sub,       // ",KEY=value" on the line of the row before it: the characters as they stand
  SubCut,    // as Sub, the value ended at a comma and its trailing blanks removed
  Option,    // the letter (the key) and the value's character in the "Opt=" line
  Comment,   // "KEY=text": the whole rest of the line, commas and all
  FileOnly,  // a line of the file with no field of the order ("Ord=", "Prg=")
  Telegram,  // the line of the telegram with this key (its sub-fields follow as rows)
  Opening,   // "KEY=" and the number of a block of lines (a personality's), opening them: the
             // field is "Y" where that line stands; no row of a table
};

constexpr bool IsSubField(FileForm form) { return form == FileForm::Sub || form == FileForm::SubCut; }

// Where an entry screen asks the field. Rows of GeneralColumns are asked by the general screen
// down its left column and then down its right one; the rows of GeneralHead are asked by the
// screen's own steps (the type code, the serial number, the control box), which take the place
// and the help from the row.
enum class EntryScreen { None, GeneralHead, GeneralColumns, Personality, Transmit, Receive };

// The two columns of the entry screens: a 23-character label and its value.
constexpr int LeftLabelCol = 1;
constexpr int LeftValueCol = 25;
constexpr int RightLabelCol = 41;
constexpr int RightValueCol = 65;

struct EntryPlace {
  EntryScreen screen = EntryScreen::None;
  int row = 0;
  std::string_view label;
  int labelCol = 0;
  int valueCol = 0;
  int width = 0;
  double min = 0;  // no range when min and max are both 0
  double max = 0;
  int decimals = 0;
  std::string_view deflt;  // offered on the screen when it is not the record's default
  int noChoiceHelp = 0;    // the help where the screen has nothing to choose (A and B of a band
                           // without options); 0: the row's
};

// The general lines of the order listing: line 1 (type, options, box, serial number), 2 and 3;
// the fields of a line stand in the order of `at`, each after its prefix. Line 0: not listed.
struct ListingPlace {
  int line = 0;
  int at = 0;
  std::string_view prefix;
};

// The text of a field of Record: read, replaced (cut to the field's length), its length.
template <class Record>
struct TextAccess {
  std::string_view (*get)(const Record&) = nullptr;
  void (*set)(Record&, std::string_view) = nullptr;
  std::size_t length = 0;
};

// The access to a text member (an LString) of Record.
template <auto Member>
struct MemberOf;
template <class Record, class Text, Text Record::*Member>
struct MemberOf<Member> {
  static constexpr TextAccess<Record> access{
      [](const Record& r) { return (r.*Member).view(); },
      [](Record& r, std::string_view v) { r.*Member = v; },
      Text::max_size()};
};
template <auto Member>
inline constexpr auto TextOf = MemberOf<Member>::access;

// A place asked by the screen's own steps, and one of the general screen's columns.
constexpr EntryPlace Head(int row, std::string_view label, int labelCol, int valueCol, int width,
                          int noChoiceHelp = 0) {
  return {EntryScreen::GeneralHead, row, label, labelCol, valueCol, width, 0, 0, 0, {}, noChoiceHelp};
}
constexpr EntryPlace On(EntryScreen screen, int row, std::string_view label, int labelCol, int valueCol,
                        int width, double min = 0, double max = 0, std::string_view deflt = {}) {
  return {screen, row, label, labelCol, valueCol, width, min, max, 0, deflt, 0};
}
constexpr EntryPlace Column(int row, std::string_view label, bool left, int width, double min = 0,
                            double max = 0, int decimals = 0, std::string_view deflt = {}) {
  return {EntryScreen::GeneralColumns, row, label, left ? LeftLabelCol : RightLabelCol,
          left ? LeftValueCol : RightValueCol, width, min, max, decimals, deflt, 0};
}

template <class Record>
struct Field {
  std::string_view name;  // the member's name: "GTE", "OptA", "CB"
  std::string_view key;   // in the order file: the line's key ("Cb "), a sub-field's key, an option's letter
  FileForm form;
  TextAccess<Record> text;  // none for FileOnly
  std::string_view deflt;
  std::string_view syntax;  // the entry screen's list ("Y^N^"); empty: none, or one the screen builds
  int help = 0;             // the help text's number
  EntryPlace entry;
  ListingPlace listing;

  constexpr std::string_view EntryDefault() const { return entry.deflt.empty() ? deflt : entry.deflt; }
};

}  // namespace fp
