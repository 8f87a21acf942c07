// Key codes, the pre-processor hook, the Esc test and the yes/no field.
#include <gtest/gtest.h>

#include "console/Console.h"

namespace {

using plat::Key;
namespace key = plat::key;
namespace keys = con::keys;

struct Fixture {
  plat::HeadlessMachine hm;
  con::Console c{hm.machine};
  std::vector<int> hooked;
  // The hook passes each key on unchanged, so recording does not alter what the caller gets. It
  // keeps a pointer to this fixture, which must not be moved or copied while the hook is set.
  void recordKeys() {
    c.kbpreprc([this](int k) {
      hooked.push_back(k);
      return k;
    });
  }
};

// Characters keep their own value, and E1H must not turn negative. The function keys run on
// without a gap through their shifted sets, from 201H to 228H, so 54H follows F10 as 20BH. Alt
// with a letter or digit gives 400H plus the upper-case character. A key without a code gives 0.
TEST(Keys, CodesOfTheKeys) {
  const struct {
    Key key;
    int code;
  } cases[] = {
      {Key::Char('a'), 'a'},       {Key::Char(13), 13},           {Key::Char(27), 27},
      {Key::Char(0xE1), 0xE1},     {key::F1, 0x201},               {key::F7, 0x207},
      {key::F10, 0x20A},           {Key::Ext(0x54), 0x20B},        {Key::Ext(0x5D), 0x214},
      {Key::Ext(0x5E), 0x215},     {Key::Ext(0x67), 0x21E},        {Key::Ext(0x68), 0x21F},
      {Key::Ext(0x71), 0x228},     {Key::Ext(0x1E), 0x400 + 'A'},  {Key::Ext(0x10), 0x400 + 'Q'},
      {Key::Ext(0x32), 0x400 + 'M'}, {Key::Ext(0x78), 0x400 + '1'}, {Key::Ext(0x81), 0x400 + '0'},
      {Key::Ext(0x83), 0x400 + '='}, {key::End, 0x101},             {key::Down, 0x102},
      {key::PgDn, 0x103},          {key::Left, 0x104},             {key::Right, 0x106},
      {key::Home, 0x107},          {key::Up, 0x108},               {key::PgUp, 0x109},
      {Key::Ext(0x75), 0x10B},     {Key::Ext(0x76), 0x10D},        {Key::Ext(0x73), 0x10E},
      {Key::Ext(0x74), 0x110},     {Key::Ext(0x77), 0x111},        {Key::Ext(0x84), 0x113},
      {Key::Ext(0x0F), 0x114},     {key::Ins, 0x301},              {key::Del, 0x302},
      {Key::Ext(0x72), 0x303},     {Key::Ext(0x37), 0x304},        {Key::Ext(0x4A), 0x305},
      {Key::Ext(0x4E), 0x306},     {Key::Ext(0x01), 0},
  };
  // The cast makes a failure print the key code as a number, not as a character.
  for (const auto& c : cases) EXPECT_EQ(con::KeyCode(c.key), c.code) << int(c.key.code);
}

// The usual polling loop: kbrdy only says that a key waits, and kbnec takes it and passes it
// through the hook. The hook can therefore set the caller's flags while the loop drains the keys.
TEST(Keys, PendingKeysReachTheHookThroughKbrdyAndKbnec) {
  Fixture f;
  int stop = 0;
  bool quit = false;
  f.c.kbpreprc([&](int k) {
    if (k == keys::F10) quit = true;
    if (k == keys::F7) stop = 1;
    f.hooked.push_back(k);
    return k;
  });
  f.hm.keys.press({key::F7, Key::Char('a'), key::F10});
  std::vector<int> taken;
  while (f.c.kbrdy()) taken.push_back(f.c.kbnec());
  EXPECT_EQ(f.hooked, (std::vector<int>{0x207, 'a', 0x20A}));
  EXPECT_EQ(taken, f.hooked);
  EXPECT_EQ(stop, 1);
  EXPECT_TRUE(quit);
}

TEST(Keys, KbrdyNeitherReadsNorCallsTheHook) {
  Fixture f;
  f.recordKeys();
  f.hm.keys.press(key::F7);
  EXPECT_TRUE(f.c.kbrdy());
  EXPECT_TRUE(f.c.kbrdy());
  EXPECT_TRUE(f.hooked.empty());
  EXPECT_EQ(f.hm.keys.left(), 1u);
}

// kbnec reads on until a key is left over: the first call drops both x and returns y, the second
// drops the key without a code and returns z.
TEST(Keys, AKeyTheHookTurnsToZeroVanishes) {
  Fixture f;
  f.c.kbpreprc([](int k) { return k == 'x' ? 0 : k; });
  f.hm.keys.type("xxy");
  f.hm.keys.press(Key::Ext(0x01));  // a key without a code vanishes as well
  f.hm.keys.type("z");
  EXPECT_EQ(f.c.kbnec(), 'y');
  EXPECT_EQ(f.c.kbnec(), 'z');
}

// The first call gives back an empty hook, as none was set. Setting nullptr removes the hook and
// hands it back still callable; afterwards a arrives as a, not as b.
TEST(Keys, KbpreprcGivesBackThePreviousHook) {
  Fixture f;
  EXPECT_FALSE(f.c.kbpreprc([](int k) { return k + 1; }));
  con::KeyHook old = f.c.kbpreprc(nullptr);
  ASSERT_TRUE(old);
  EXPECT_EQ(old(1), 2);
  f.hm.keys.type("a");
  EXPECT_EQ(f.c.kbnec(), 'a');
}

// Each call takes at most one key, whatever it is, so a caller loses keys typed ahead of Esc.
TEST(Keys, KbhitescReadsWithoutTheHook) {
  Fixture f;
  f.recordKeys();
  EXPECT_FALSE(f.c.kbhitesc());  // no key: false, nothing waits
  f.hm.keys.type("q");
  f.hm.keys.press(key::Esc);
  EXPECT_FALSE(f.c.kbhitesc());  // q is read and lost
  EXPECT_TRUE(f.c.kbhitesc());
  EXPECT_EQ(f.hm.keys.left(), 0u);
  EXPECT_TRUE(f.hooked.empty());
}

// The yes/no field after "Is the radio in ^rSERVICEMODE^r <y/n>" at (10, 10).
struct YesNo : Fixture {
  // Neither a key typed in these tests nor a preset is '?', so finding it afterwards shows that
  // fldyn wrote no answer.
  char answer = '?';
  int ending = 0;
  // The ^r marks take no column: 16 for "Is the radio in ", 11 for SERVICEMODE and 6 for " <y/n>"
  // make 33.
  static constexpr int FieldCol = 10 + 33;  // right after "Is the radio in SERVICEMODE <y/n>"
  // vdspls leaves the cursor behind its text, and fldyn, given an empty prompt, puts the field
  // there. The order of the two calls matters.
  void ask(char preset = 'N') {
    c.vdspls(10, 10, "Is the radio in ^rSERVICEMODE^r <y/n>");
    ending = c.fldyn(answer, preset, "");
  }
  plat::Cell field() { return hm.machine.screen.cell(10, FieldCol); }
};

TEST(YesNoField, TypingYAndReturnGivesY) {
  YesNo f;
  f.hm.keys.type("y\r");
  f.ask();
  EXPECT_EQ(f.answer, 'Y');
  EXPECT_EQ(f.ending, keys::Return);
  EXPECT_EQ(f.field(), (plat::Cell{'Y', 0x0F}));  // shown again in high intensity
  EXPECT_TRUE(f.hm.speaker.tones.empty());
}

// The hook runs before the field acts on a key, so each entry shows what the previous key left:
// the preset, then x, then the preset again because Return refused x.
TEST(YesNoField, AnotherLetterAndReturnBeepsAndShowsThePresetAgain) {
  YesNo f;
  std::vector<plat::Cell> fieldWhenKeyCame;
  f.c.kbpreprc([&](int k) {
    fieldWhenKeyCame.push_back(f.field());
    return k;
  });
  f.hm.keys.type("x\rn\r");
  f.ask('Y');
  EXPECT_EQ(f.answer, 'N');
  ASSERT_EQ(fieldWhenKeyCame.size(), 4u);
  EXPECT_EQ(fieldWhenKeyCame[0], (plat::Cell{'Y', 0x70}));  // the preset, in reverse video
  EXPECT_EQ(fieldWhenKeyCame[1], (plat::Cell{'x', 0x70}));
  EXPECT_EQ(fieldWhenKeyCame[2], (plat::Cell{'Y', 0x70}));  // reset after the beep
  EXPECT_EQ(f.hm.speaker.tones.size(), 1u);
}

// Esc discards the y already typed, both in the answer and on the screen.
TEST(YesNoField, EscGivesThePreset) {
  YesNo f;
  f.hm.keys.type("y");
  f.hm.keys.press(key::Esc);
  f.ask('N');
  EXPECT_EQ(f.answer, 'N');
  EXPECT_EQ(f.ending, keys::Esc);
  EXPECT_EQ(f.field(), (plat::Cell{'N', 0x0F}));
}

TEST(YesNoField, EditingKeys) {
  YesNo f;
  // Backspace, Left and Right beep; Ins changes nothing; Del empties the field, which Return
  // then refuses; a function key ends the edit with the field's character.
  f.hm.keys.type("y\b");
  f.hm.keys.press({key::Left, key::Right, key::Ins, key::Del, key::Return, Key::Char('y'), key::F3});
  f.ask('N');
  EXPECT_EQ(f.answer, 'Y');
  EXPECT_EQ(f.ending, 0x203);
  // Three beeps for Backspace, Left and Right, and one for Return on the emptied field.
  EXPECT_EQ(f.hm.speaker.tones.size(), 4u);
}

// Unlike Return, Tab does not keep the user in the field: the q is dropped with one beep and the
// edit ends.
TEST(YesNoField, AnotherEndingKeyWithoutYOrNBeepsAndGivesThePreset) {
  YesNo f;
  f.hm.keys.type("q\t");
  f.ask('N');
  EXPECT_EQ(f.answer, 'N');
  EXPECT_EQ(f.ending, keys::Tab);
  EXPECT_EQ(f.hm.speaker.tones.size(), 1u);
}

TEST(YesNoField, TheHookSeesItsKeysAndMayEndTheProgram) {
  YesNo f;
  f.c.kbpreprc([](int k) -> int {
    if (k == keys::F10) throw plat::ProgramExit{0};
    return k;
  });
  f.hm.keys.type("y");
  f.hm.keys.press(key::F10);
  EXPECT_THROW(f.ask(), plat::ProgramExit);
  // The y was already in the field, but the answer is stored only when the edit ends, so the
  // exception leaves it untouched.
  EXPECT_EQ(f.answer, '?');
}

TEST(YesNoField, ThePromptIsFormattedBeforeTheField) {
  Fixture f;
  char answer = 0;
  f.hm.keys.type("Y\r");
  f.c.vidsetloc(3, 0);
  f.c.fldyn(answer, 'N', "%s ? ", "Go on");
  EXPECT_EQ(answer, 'Y');
  EXPECT_EQ(f.hm.machine.screen.rowTrimmed(3), "Go on ? Y");
  // "Go on ? " fills columns 0 to 7, the field is column 8, and the cursor ends right behind it.
  EXPECT_EQ(f.c.col(), 9);
}

}  // namespace
