/*
 * Draws the frame that an entry screen then fills with its fields, and asks the question that
 * closes it.
 */
#include "order/EntryFrame.h"

#include <string>

namespace fp {

void DrawEntryFrame(FieldPrg& s, std::size_t titleKeep, std::string_view screenName) {
  Inputs& in = s.in;
  in.ClrScr();
  // A title shorter than titleKeep is not padded, so the screen name then starts further left.
  std::string title(Copy(in.TitleLine.view(), 1, titleKeep));
  title += screenName;
  in.WriteAt(1, 1, title);
  in.GotoXY(1, 2);
  in.DrawRule();
  in.GotoXY(1, 24);
  in.DrawRule();
}

std::string PersonalityScreenName(std::string_view head, int p) {
  std::string name(head);
  // Adds exactly one character, so p must be 0 to 9: 3 gives "3".
  name += static_cast<char>('0' + p);
  name += " >>";
  return name;
}

char AskOk(FieldPrg& s) {
  constexpr char Esc = 27;
  for (;;) {
    char key = s.in.AskKey("ok?   (Yes/No/Menu)");
    if (key == Esc) key = s.in.AnswerKey = 'M';
    if (key == 'Y' || key == 'N' || key == 'M') return key;
  }
}

}  // namespace fp
