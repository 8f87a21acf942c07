// Stands in for a transfer program: writes the number of its arguments and then each
// argument on a line of its own to the file named by RZN_FAKE_TRANSFER_LOG, and ends with
// exit code 3 (which fieldprg does not look at). RZN_FAKE_TRANSFER_SAYS is written to standard
// error, as a transfer program tells how it ended.
#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
  const char* log = std::getenv("RZN_FAKE_TRANSFER_LOG");
  if (!log) return 2;
  if (const char* says = std::getenv("RZN_FAKE_TRANSFER_SAYS")) std::fprintf(stderr, "%s\n", says);
  std::ofstream out(log, std::ios::binary);
  out << argc << '\n';
  for (int i = 0; i < argc; ++i) out << argv[i] << '\n';
  return 3;
}
