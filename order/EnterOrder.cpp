// The whole order entry: comments, general, channels, then the four personalities. Each screen
// ends with "ok?": Y goes on, N shows the same screen again with the values entered so far,
// M leaves at once (everything accepted so far stays in the order).
#include "order/EnterOrder.h"

#include "order/EntryFrame.h"
#include "order/EntryScreens.h"

namespace fp {

void EnterOrder(FieldPrg& s) {
  if (UntilConfirmed([&] { return CommentsScreen(s); }) == 'M') return;
  if (UntilConfirmed([&] { return GeneralScreen(s); }) == 'M') return;

  int lastEdited = 0;
  if (UntilConfirmed([&] { return ChannelScreen(s, lastEdited); }) == 'M') return;
  CloseChannelTable(s.order, lastEdited);

  for (int p = 0; p < SpsCount; ++p)
    if (PersonalityScreens(s, p) == 'M') return;

  // Completed. A personality that is not in use ends without a confirmation, so AnswerKey
  // could still hold a key from a help display; the shell must not take it for Menu.
  s.in.AnswerKey = 'Y';
  s.in.TrimInput = true;
  s.in.UpperInput = true;
}

}  // namespace fp
