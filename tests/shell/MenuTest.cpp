/*
 * Drives the main menu and its sub menus with scripted keys and compares the operations they call,
 * in order, with the expected list. The operations are replaceable functions in options.actions,
 * so a test can swap one to act as the user or to look at the state at the moment of the call.
 * Keys must be queued before a menu runs. Some tests enter through RunFieldPrg, others call one
 * menu directly; the prompt test lets the keys run out, which stops the program with its question
 * still on the screen.
 */
#include <algorithm>

#include "ShellFixture.h"

namespace fp::test {
namespace {

using Calls = std::vector<std::string>;

TEST_F(ShellTest, InputWithDefaultsRunsTheEntryThenSavesAndComputes) {
  keys().type(ToMainMenu).type("EYQ");
  RunFieldPrg(s, options);
  EXPECT_EQ(calls, (Calls{"EnterOrder", "WriteOrderFile", "RunPromCalculation", "PutPromData"}));
  EXPECT_TRUE(s.OrderPresent);
}

TEST_F(ShellTest, InputYesASecondTimeKeepsTheValuesEnteredBefore) {
  std::vector<std::string> seen;
  options.actions.EnterOrder = [&](FieldPrg& st) {
    seen.push_back(st.order.CNU.str());
    st.order.CNU = "1234";  // what the user typed on the entry screens
    st.in.AnswerKey = 'N';
  };
  keys().type(ToMainMenu).type("EYEYQ");
  RunFieldPrg(s, options);
  // The first Y loads the default 0001. The second finds an order present and leaves 1234 alone.
  EXPECT_EQ(seen, (std::vector<std::string>{"0001", "1234"}));
}

TEST_F(ShellTest, InputYesLoadsTheDefaultsWhenNoOrderIsPresent) {
  s.order.CNU = "4321";
  s.OrderPresent = false;
  keys().type("Y");
  InputMenu(s, options.actions);
  EXPECT_EQ(s.order.CNU, "0001");
  EXPECT_TRUE(s.OrderPresent);
}

TEST_F(ShellTest, LeavingTheEntryWithMenuSavesAndComputesNothing) {
  // The entry ends with M, so the three steps that normally follow it must not run.
  entryAnswer = 'M';
  keys().type(ToMainMenu).type("EYQ");
  RunFieldPrg(s, options);
  EXPECT_EQ(calls, (Calls{"EnterOrder"}));
}

TEST_F(ShellTest, InputWithoutDefaultsReadsAFileAndShowsNoEntryWhenNothingWasRead) {
  keys().type(ToMainMenu).type("ENQ");
  RunFieldPrg(s, options);
  EXPECT_EQ(calls, (Calls{"ReadOrderFile"}));
}

TEST_F(ShellTest, InputWithAnOrderReadGoesOnToTheEntry) {
  // Marking an order as present is what lets the menu go on to the entry; without it the call list
  // ends after the read.
  options.actions.ReadOrderFile = [&](FieldPrg& st) {
    calls.emplace_back("ReadOrderFile");
    st.OrderPresent = true;
  };
  keys().type("N");
  InputMenu(s, options.actions);
  EXPECT_EQ(calls, (Calls{"ReadOrderFile", "EnterOrder", "WriteOrderFile", "RunPromCalculation", "PutPromData"}));
}

TEST_F(ShellTest, DiskMenuCallsItsOperations) {
  struct Case {
    char key;
    Calls calls;
  };
  const Case cases[] = {
      {'R', {"ReadOrderFile"}}, {'W', {"WriteOrderFile"}}, {'G', {"GetPromData"}},
      {'P', {"PutPromData"}},   {'M', {}},                 {'X', {}},
  };
  // Only one key is queued per case, so M and the unknown X must both leave the menu at once:
  // asking again would run out of keys and throw.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    calls.clear();
    keys().type(std::string(1, c.key));
    DiskMenu(s, options.actions);
    EXPECT_EQ(calls, c.calls);
  }
}

TEST_F(ShellTest, DiskGetClearsTheImageBeforeTheFileIsRead) {
  s.prom.bytes.fill(0x12);
  bool clearedFirst = false;
  options.actions.GetPromData = [&](FieldPrg& st) {
    // Checked inside the action, since a look after the menu returns could not tell whether the
    // clearing came before the read. The flag stays false if the action is not called at all.
    clearedFirst = std::all_of(st.prom.bytes.begin(), st.prom.bytes.end(), [](auto b) { return b == 0xFF; });
  };
  keys().type("G");
  DiskMenu(s, options.actions);
  EXPECT_TRUE(clearedFirst);
}

TEST_F(ShellTest, SubMenuPromptsStandOnTheStatusRowOverTheMenu) {
  struct Case {
    const char* key;
    const char* prompt;
  };
  const Case cases[] = {
      {"E", "INPUT:   use default values?   (Y/N)"},
      {"D", "DISK: (R)ead/(W)rite orderdata, (G)et/(P)ut promdata or (M)enu ?"},
      {"T", "TRANSFER: (P)onto, (D)ataio, (R)exbox, (C)hanged only, (M)enu ?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    plat::HeadlessMachine m;
    FieldPrg st{m.machine};
    m.keys.type(ToMainMenu).type(c.key);
    // The exception comes when the sub menu waits for its answer, so the screen is caught with the
    // prompt up and the main menu's title still on row 9.
    EXPECT_THROW(RunFieldPrg(st, options), plat::KeyScriptExhausted);
    EXPECT_EQ(m.machine.screen.rowTrimmed(9), std::string(34, ' ') + "MAIN  MENU");
    EXPECT_EQ(m.machine.screen.rowTrimmed(24), c.prompt);
  }
}

TEST_F(ShellTest, SetupFromTheMainMenuReplacesTheDataPath) {
  ScratchDir other;
  keys().type("\r\r\r");  // SETUP at start
  StartUp(s);
  // The directory changes between the two set-ups, so the final check can pass only if the second
  // one replaced the path taken at start.
  CurrentDirGuard moved(other.path());
  keys().type("S\r\r\rQ");
  MainMenu(s, options);
  EXPECT_EQ(s.DataPath, other.path());
}

}  // namespace
}  // namespace fp::test
