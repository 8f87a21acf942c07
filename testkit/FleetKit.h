// A fleet made for a test or a benchmark: the template order of tests/fleet, a table of rows,
// and promtool fleet make into a folder of a fresh scratch folder; the ledger a file of that
// folder.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testkit/ProgramRun.h"

namespace fleettest {

inline std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void Put(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Fnr of row n: F9116M0000NN.
inline std::string Fnr(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "F9116M%06d", n);
  return buf;
}

struct Scratch {
  std::string dir;
  Scratch() {
    char tmpl[] = "/tmp/fleet-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  ~Scratch() { std::filesystem::remove_all(dir); }
};

// The table of `rows` radios: Fnr, CNU and the call telegram ENC.0 each their own.
inline std::string Table(int rows, int first = 1, const std::string& enc = "4") {
  std::string t = "Fnr,CNU,ENC.0,Txt\r\n";
  for (int n = first; n < first + rows; ++n)
    t += Fnr(n) + "," + std::to_string(n) + "," + enc + std::to_string(1000 + n) + ",\"truck " + std::to_string(n) + ", brigade\"\r\n";
  return t;
}

// promtool fleet make of the template and the table into base/NAME.
inline rzntest::Result MakeFleet(const std::string& base, const std::string& name, const std::string& table,
                                 const std::vector<std::string>& more = {}) {
  Put(base + "/BRIGADE.DTA", Slurp(RZN_FLEET_TEMPLATE));
  Put(base + "/" + name + ".csv", table);
  std::vector<std::string> args{"fleet", "make", "BRIGADE.DTA", name + ".csv", "-o", name};
  args.insert(args.end(), more.begin(), more.end());
  return rzntest::RunProgram("promtool", base, args, {"RZN_LEDGER=" + base + "/ledger.sqlite"});
}

}  // namespace fleettest
