// Outside text on a terminal: what could steer the terminal is written as \xHH, the rest stays.
#include <gtest/gtest.h>

#include "text/TerminalText.h"

namespace {

TEST(ForTerminal, ControlsAndBrokenCharactersAreEscapedLettersStay) {
  struct Case {
    std::string_view in, out;
  };
  for (const Case& c : {
           Case{"RADIO.OBJ", "RADIO.OBJ"},
           Case{"r\x1B[2J.obj", "r\\x1B[2J.obj"},
           Case{"a\tb\r\nc\x7F", "a\\x09b\\x0D\\x0Ac\\x7F"},
           Case{"F\xC3\xBC" "r", "F\xC3\xBC" "r"},              // "Für" in UTF-8 stays
           Case{"\xC2\x9B" "2J", "\\xC2\\x9B2J"},                // U+009B, the 8-bit CSI
           Case{"\x9B" "2J", "\\x9B2J"},                          // a lone byte of it
           Case{"\xAB\xAB", "\\xAB\\xAB"},                        // no UTF-8 at all
           Case{"\xE2\x82", "\\xE2\\x82"},                        // cut short
           Case{"\xC0\xAF", "\\xC0\\xAF"},                        // overlong "/"
           Case{"\xE2\x94\x80", "\xE2\x94\x80"},                  // a box line
           Case{std::string_view("a\0b", 3), "a\\x00b"},
       })
    EXPECT_EQ(fp::ForTerminal(c.in), c.out) << c.in;
}

}  // namespace
