// fieldprg's command line: --help and --version answer without a terminal; anything else is
// refused with the usage, before the terminal is touched.
#include <gtest/gtest.h>

#include <string>

#include "testkit/ProgramRun.h"

namespace {

TEST(FieldprgOptions, HelpVersionAndRefusal) {
  const struct {
    const char* arg;
    int code;
    const char* out;
    const char* err;
  } cases[] = {
      {"--help", 0, "usage: fieldprg\n", ""},
      {"--version", 0, "fieldprg R8.0 (RZN6000 field programming)\n", ""},
      {"--data", 2, "", "fieldprg: --data is no option of fieldprg\nusage: fieldprg\n"},
  };
  for (const auto& c : cases) {
    const rzntest::Result r = rzntest::RunProgram("fieldprg", ".", {c.arg}, {});
    EXPECT_EQ(r.code, c.code) << c.arg;
    EXPECT_EQ(r.out.substr(0, std::string(c.out).size()), c.out) << c.arg;
    EXPECT_EQ(r.err.substr(0, std::string(c.err).size()), c.err) << c.arg;
  }
}

}  // namespace
