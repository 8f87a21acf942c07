#include <gtest/gtest.h>

#include <deque>

#include "platform/KeyDecoder.h"

namespace {

using plat::Key;
namespace scan = plat::scan;

struct Case {
  const char* bytes;
  std::size_t length;  // 0: up to the terminating zero
  std::deque<Key> keys;
};

TEST(KeyDecoder, BytesToKeys) {
  const Case cases[] = {
      {"a", 0, {Key::Char('a')}},
      {"\r", 0, {Key::Char(13)}},
      {"\x7f", 0, {Key::Char(8)}},
      {"\x08", 0, {Key::Char(8)}},
      {"\x03", 0, {Key::Char(3)}},
      {"\x1b", 0, {Key::Char(27)}},
      {"\x1b\x1b", 0, {Key::Char(27), Key::Char(27)}},
      {"\t", 0, {Key::Char(9)}},
      {"\0", 1, {}},
      // F1-F4: xterm SS3, VT220, Linux console
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", 0, {Key::Ext(scan::F1), Key::Ext(scan::F2), Key::Ext(scan::F3), Key::Ext(scan::F4)}},
      {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~", 0,
       {Key::Ext(scan::F1), Key::Ext(scan::F2), Key::Ext(scan::F3), Key::Ext(scan::F4)}},
      {"\x1b[[A\x1b[[E", 0, {Key::Ext(scan::F1), Key::Ext(scan::F5)}},
      {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", 0,
       {Key::Ext(scan::F5), Key::Ext(scan::F6), Key::Ext(scan::F7), Key::Ext(scan::F8), Key::Ext(scan::F9),
        Key::Ext(scan::F10)}},
      {"\x1b[23~\x1b[24~", 0, {Key::Ext(0x85), Key::Ext(0x86)}},
      // modifiers: xterm parameter, SS3 with modifier, rxvt finals
      {"\x1b[1;2P", 0, {Key::Ext(scan::ShiftF1)}},
      {"\x1b[1;5P", 0, {Key::Ext(scan::CtrlF1)}},
      {"\x1b[1;3P", 0, {Key::Ext(scan::AltF1)}},
      {"\x1bO2R", 0, {Key::Ext(scan::ShiftF1 + 2)}},
      {"\x1b[21;2~", 0, {Key::Ext(scan::ShiftF1 + 9)}},
      {"\x1b[21;5~", 0, {Key::Ext(scan::CtrlF1 + 9)}},
      {"\x1b[21;3~", 0, {Key::Ext(scan::AltF1 + 9)}},
      {"\x1b[11^", 0, {Key::Ext(scan::CtrlF1)}},
      {"\x1b[34~", 0, {Key::Ext(scan::ShiftF1 + 9)}},
      // cursor block, normal and application mode, VT220 and rxvt Home/End
      {"\x1b[A\x1b[B\x1b[C\x1b[D", 0,
       {Key::Ext(scan::Up), Key::Ext(scan::Down), Key::Ext(scan::Right), Key::Ext(scan::Left)}},
      {"\x1bOA\x1bOD", 0, {Key::Ext(scan::Up), Key::Ext(scan::Left)}},
      {"\x1b[1;5C", 0, {Key::Ext(scan::Right)}},
      {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~", 0,
       {Key::Ext(scan::Home), Key::Ext(scan::End), Key::Ext(scan::Home), Key::Ext(scan::End), Key::Ext(scan::Home),
        Key::Ext(scan::End), Key::Ext(scan::Home), Key::Ext(scan::End)}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", 0,
       {Key::Ext(scan::Ins), Key::Ext(scan::Del), Key::Ext(scan::PgUp), Key::Ext(scan::PgDn)}},
      // keypad in application mode
      {"\x1bOM\x1bOq\x1bOn", 0, {Key::Char(13), Key::Char('1'), Key::Char('.')}},
      // typed text in UTF-8 becomes code page 437; what the code page lacks is dropped
      {"\xc3\xbc\xc3\x9f", 0, {Key::Char(0x81), Key::Char(0xE1)}},
      {"\xe2\x82\xac" "x", 0, {Key::Char('x')}},
      {"\xe2\x96\x88", 0, {Key::Char(0xDB)}},
      {"\xff\x80z", 0, {Key::Char('z')}},
      {"\xc3z", 0, {Key::Char('z')}},
      // Alt and a letter or digit: the PC's extended codes
      {"\x1bx\x1b" "1", 0, {Key::Ext(0x2D), Key::Ext(0x78)}},
      {"\x1b;", 0, {Key::Char(27), Key::Char(';')}},
      // reports and unknown sequences are swallowed whole
      {"\x1b[<0;10;5M" "a", 0, {Key::Char('a')}},
      {"\x1b[?1;2c" "b", 0, {Key::Char('b')}},
      {"\x1b[99~" "c", 0, {Key::Char('c')}},
      {"\x1b[I\x1b[O" "d", 0, {Key::Char('d')}},
      // numbers of ten or more digits are cut, after ESC O as after ESC [
      {"\x1bO12345678901P", 0, {Key::Ext(scan::CtrlF1)}},
      {"\x1b[1;12345678901P", 0, {Key::Ext(scan::CtrlF1)}},
      // a cut sequence at the end is taken as Esc and the rest as text
      {"\x1b[1", 0, {Key::Char(27), Key::Char('['), Key::Char('1')}},
  };
  for (const Case& c : cases) {
    std::string_view bytes(c.bytes, c.length ? c.length : std::char_traits<char>::length(c.bytes));
    EXPECT_EQ(plat::DecodeKeys(bytes), c.keys) << testing::PrintToString(std::string(bytes));
  }
}

TEST(KeyDecoder, WaitsForTheRestOfASequenceUntilFlushed) {
  plat::KeyDecoder d;
  d.feed("\x1b");
  EXPECT_FALSE(d.next().has_value());
  EXPECT_TRUE(d.pending());
  d.feed("[");
  EXPECT_FALSE(d.next().has_value());
  d.feed("A");
  EXPECT_EQ(d.next(), Key::Ext(scan::Up));
  EXPECT_FALSE(d.pending());

  d.feed("\xc3");  // half a character
  EXPECT_FALSE(d.next().has_value());
  d.feed("\xa9");
  EXPECT_EQ(d.next(), Key::Char(0x82));

  d.feed("\x1b");
  d.flush();  // nothing followed: the Esc key
  EXPECT_EQ(d.next(), Key::Char(27));
  EXPECT_FALSE(d.pending());
}

TEST(KeyDecoder, Latin1TerminalsTypeEightBitCharacters) {
  EXPECT_EQ(plat::DecodeKeys("\xfc\xe9", false), (std::deque<Key>{Key::Char(0x81), Key::Char(0x82)}));
}

TEST(KeyDecoder, LongJunkAfterCsiIsDropped) {
  std::string junk = "\x1b[" + std::string(100, '1') + "~x";
  EXPECT_EQ(plat::DecodeKeys(junk), (std::deque<Key>{Key::Char('x')}));
  // Junk that stops short ends when nothing more comes: the next key is a key again.
  plat::KeyDecoder d;
  d.feed("\x1b[" + std::string(40, '1'));
  EXPECT_FALSE(d.next().has_value());
  EXPECT_TRUE(d.pending());
  d.flush();
  d.feed("x");
  EXPECT_EQ(d.next(), Key::Char('x'));
  EXPECT_FALSE(d.pending());
}

}  // namespace

namespace {

// Whatever a terminal (or line noise) sends: every byte is used up, fed at once or one at a
// time, and the keys are the same either way.
TEST(KeyDecoder, AnyBytesInAnyChunksGiveTheSameKeys) {
  std::uint32_t seed = 12345;
  auto rnd = [&] { return seed = seed * 1664525u + 1013904223u; };
  // Long sequences first: one that runs past the longest kept must be cut at the same byte
  // whether its end came in the same read or not.
  const std::string fixed[] = {"\x1bO1234P", "\x1bO" + std::string(40, '1') + "P",
                               "\x1b[" + std::string(40, '2') + "~x", "\x1b[1;" + std::string(29, '5') + "P"};
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    int n = static_cast<int>(rnd() % 24);
    for (int i = 0; i < n; ++i) {
      std::uint32_t r = rnd();
      bytes += (r & 3) == 0 ? '\x1b' : (r & 7) == 1 ? '[' : static_cast<char>(r >> 24);
    }
    if (round < static_cast<int>(std::size(fixed))) bytes = fixed[round];
    auto whole = plat::DecodeKeys(bytes);
    plat::KeyDecoder d;
    std::deque<plat::Key> piecewise;
    for (char c : bytes) {
      d.feed(std::string_view(&c, 1));
      while (auto k = d.next()) piecewise.push_back(*k);
    }
    d.flush();
    while (auto k = d.next()) piecewise.push_back(*k);
    EXPECT_FALSE(d.pending());
    EXPECT_EQ(piecewise, whole) << testing::PrintToString(bytes);
  }
}

}  // namespace
