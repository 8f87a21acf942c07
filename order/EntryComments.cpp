// The comments screen: three free lines stored in the order file as one text, and the line of
// text stored in the personality PROM.
#include <array>
#include <string>

#include "order/EntryFrame.h"
#include "order/EntryScreens.h"

namespace fp {
namespace {

constexpr std::size_t LineLength = 80;
constexpr int FirstLineRow = 6;  // lines on rows 6, 7 and 8

constexpr FieldSpec CommentLine{FirstLineRow, "", 1, 1, static_cast<int>(LineLength), "", "@"};
constexpr FieldSpec PromText{12, "", 1, 1, 16, "", "@"};

}  // namespace

char CommentsScreen(FieldPrg& s) {
  Inputs& in = s.in;
  in.TrimInput = false;   // each line comes back 80 characters long
  in.UpperInput = false;  // lower-case letters stay as typed
  DrawEntryFrame(s, TitleKeepGeneral, " << Input: Comments >>");
  in.WriteAt(1, 4, "You may enter three lines of text to be stored in orderfile :");

  OrderRecord& o = s.order;
  std::array<LString<80>, 3> lines;
  for (std::size_t k = 0; k < lines.size(); ++k)
    lines[k] = Copy(o.Txt.view(), 1 + k * LineLength, LineLength);

  // A line is asked only when the line above it holds something.
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k > 0 && lines[k - 1].empty()) break;
    Ask(s, OnRow(CommentLine, FirstLineRow + static_cast<int>(k)), lines[k]);
  }

  // Every line but the last one used is kept at its full 80 characters, so that the second
  // line always starts at character 81 and the third at 161, even when a short first line
  // from an order file was kept with Esc.
  std::size_t used = lines.size();
  while (used > 0 && lines[used - 1].empty()) --used;
  std::string txt;
  for (std::size_t k = 0; k < used; ++k) {
    txt += lines[k].view();
    if (k + 1 < used) txt.resize((k + 1) * LineLength, ' ');
  }
  while (txt.size() > 1 && txt.back() == ' ') txt.pop_back();
  o.Txt = txt;

  in.WriteAt(1, 10, "The following line will be stored in the personality prom (max 16 char.)");
  in.WriteAt(1, 14, "(Example: made in service)");
  s.prod.PromTextLine.clear();  // the previous text is never shown
  Ask(s, PromText, s.prod.PromTextLine);
  return AskOk(s);
}

}  // namespace fp
