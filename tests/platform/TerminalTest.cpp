#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/Terminal.h"

namespace {

TEST(Terminal, WithoutATerminalSaysSoAndCanBeAskedAgain) {
  if (::isatty(0) && ::isatty(1)) GTEST_SKIP() << "runs only where output is redirected";
  for (int i = 0; i < 2; ++i) {
    try {
      plat::TerminalSession session;
      FAIL() << "a terminal session without a terminal";
    } catch (const plat::TerminalError& e) {
      EXPECT_NE(std::string(e.what()).find("needs a terminal"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
