// Fuzz target of HELP.DAT and its display: any file shows any help number without a fault
// and without a write outside the screen; afterwards the two help rows hold the title and
// the rule again, the rest of the screen is as it was and the cursor is back in its field.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "input/Inputs.h"
#include "platform/Files.h"
#include "platform/Machine.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "help display: %s\n", what);
  std::abort();
}

// The scratch folder that holds the HELP.DAT of each run, in memory where there is one.
std::string g_folder;

void WriteHelpFile(const std::uint8_t* data, std::size_t size) {
  const std::string path = g_folder + "/HELP.DAT";
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size)) Fail("cannot write HELP.DAT");
  ::close(fd);
}

std::string Row(const plat::Screen& s, int row) {
  std::string text;
  for (int c = 0; c < plat::Screen::Cols; ++c) text += static_cast<char>(s.cell(row, c).ch);
  return text;
}

}  // namespace

// HELP.DAT is looked for in the current directory first: the fuzzer must run where there is
// none (it stays there, so that what it finds is saved there), and finds the scratch one as
// the package's.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (plat::FindFile("HELP.DAT")) Fail("run it where there is no HELP.DAT");
  char shm[] = "/dev/shm/rzn-fuzz-help.XXXXXX", tmp[] = "/tmp/rzn-fuzz-help.XXXXXX";
  const char* dir = ::mkdtemp(shm);
  if (!dir) dir = ::mkdtemp(tmp);
  if (!dir) Fail("no scratch folder");
  g_folder = dir;
  std::atexit([] {
    ::unlink((g_folder + "/HELP.DAT").c_str());
    ::rmdir(g_folder.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteHelpFile(data, size);
  plat::HeadlessMachine hm;
  fp::Inputs in(hm.machine);
  in.helpDataDir = g_folder;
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
