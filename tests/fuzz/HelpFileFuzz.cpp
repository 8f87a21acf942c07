// Fuzz target of HELP.DAT and its display: any file shows any help number without a fault
// and without a write outside the screen; afterwards the two help rows hold the title and
// the rule again, the rest of the screen is as it was and the cursor is back in its field.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>

#include "input/Inputs.h"
#include "platform/Machine.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "help display: %s\n", what);
  std::abort();
}

// HELP.DAT is looked for in the current directory: the fuzzer works in a scratch folder.
void WriteHelpFile(const std::uint8_t* data, std::size_t size) {
  int fd = ::open("HELP.DAT", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size)) Fail("cannot write HELP.DAT");
  ::close(fd);
}

std::string Row(const plat::Screen& s, int row) {
  std::string text;
  for (int c = 0; c < plat::Screen::Cols; ++c) text += static_cast<char>(s.cell(row, c).ch);
  return text;
}

}  // namespace

// A folder in memory where there is one: the file is written at every run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char shm[] = "/dev/shm/rzn-fuzz-help.XXXXXX", tmp[] = "/tmp/rzn-fuzz-help.XXXXXX";
  char* dir = ::mkdtemp(shm);
  if (!dir) dir = ::mkdtemp(tmp);
  if (!dir || ::chdir(dir) != 0) Fail("no scratch folder");
  static std::string folder = dir;
  std::atexit([] {
    ::unlink("HELP.DAT");
    ::rmdir(folder.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteHelpFile(data, size);
  plat::HeadlessMachine hm;
  fp::Inputs in(hm.machine);
  in.helpDataDir.clear();
  in.helpPackageDir.clear();
  in.TitleLine = "TITLE";
  in.WriteAt(1, 12, "a field");
  in.GotoXY(5, 12);
  const std::string field = Row(hm.machine.screen, 11);
  hm.keys.type("x");

  // The first byte is the help number, so that the shipped HELP.DAT ("000=...") seeds it.
  in.ShowHelp(size == 0 ? 0 : data[0]);

  const plat::Screen& s = hm.machine.screen;
  if (in.WhereX() != 5 || in.WhereY() != 12) Fail("the cursor did not come back to its field");
  if (Row(s, 11) != field) Fail("the help wrote outside its two rows");
  if (Row(s, 0).rfind("TITLE", 0) != 0) Fail("the title was not drawn again");
  if (in.AnswerKey != 'x') Fail("the key that closed the help was not kept");
  return 0;
}
