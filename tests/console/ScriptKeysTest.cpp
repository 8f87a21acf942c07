/*
 * Checks the key source that plays a written script in place of a keyboard. Words naming a key
 * become that key, other words are typed letter by letter, and @ with a number holds back what
 * follows until the clock reaches that many milliseconds. The fake clock moves only when a wait or
 * an early read needs it, so the steps depend on their order.
 */
#include <gtest/gtest.h>

#include "console/ScriptKeys.h"

namespace {

TEST(ScriptKeys, WordsBecomeKeysAndAtHoldsThemBack) {
  plat::FakeClock clock;
  con::ScriptKeys keys("SPACE yn CR @500 F7 ESC F10 F11 @x", clock);
  const plat::Key expect[] = {plat::Key::Char(' '), plat::Key::Char('y'), plat::Key::Char('n'), plat::key::Return};
  for (const plat::Key& k : expect) {
    ASSERT_TRUE(keys.ready());
    EXPECT_EQ(keys.read(), k);
  }
  EXPECT_FALSE(keys.ready()) << "F7 waits until 500 ms";
  // The wait gives up after its 100 ms; the read below then waits out the remaining 400.
  EXPECT_FALSE(keys.waitReady(100));
  EXPECT_EQ(clock.nowMs(), 100u);
  EXPECT_EQ(keys.read(), plat::key::F7);
  EXPECT_EQ(clock.nowMs(), 500u) << "reading a key that is not due waits for it";
  EXPECT_EQ(keys.read(), plat::key::Esc);
  EXPECT_EQ(keys.read(), plat::key::F10);
  // F11 is no key name here and @x has no number, so both are typed as plain characters.
  for (char c : std::string("F11@x")) EXPECT_EQ(keys.read(), plat::Key::Char(static_cast<std::uint8_t>(c)));
  EXPECT_FALSE(keys.ready());
  EXPECT_EQ(keys.read(), plat::key::Return) << "a used-up script answers Return";
}

TEST(ScriptKeys, AUsedUpScriptAnswersTheProgramsLastKey) {
  plat::FakeClock clock;
  con::ScriptKeys keys("n", clock, plat::key::Esc);
  EXPECT_EQ(keys.read(), plat::Key::Char('n'));
  EXPECT_FALSE(keys.ready()) << "the last key is never waiting, so a wait for input is not disturbed";
  EXPECT_EQ(keys.read(), plat::key::Esc);
  EXPECT_EQ(keys.read(), plat::key::Esc);
}

}  // namespace
