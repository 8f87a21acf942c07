// A whole run of burnunit against the simulated radio on the fake clock: the radio's
// settings, the image file in a fresh folder, the screens shown and the frames received.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "burn/BurnRun.h"
#include "tests/burn/FakeConsole.h"
#include "tests/burn/SimEdge.h"

namespace burntest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Image(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 7 + (i >> 8) * 13 + 1) & 0xFF);
  return b;
}

struct Rig {
  SteppedClock clock;
  radiosim::RadioConfig cfg;
  std::unique_ptr<radiosim::RadioCore> radio;
  std::unique_ptr<SimEdge> edge;
  SimEdge::Faults faults;
  std::unique_ptr<burn::BusLink> link;
  FakeConsole con{clock};
  burn::BurnUnit u;
  std::string dir;
  int code = -1;

  Rig() {
    char tmpl[] = "/tmp/burnrun-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  ~Rig() {
    clock.stepper = nullptr;
    std::filesystem::remove_all(dir);
  }

  std::string writeImage(const Bytes& img, const std::string& name = "ORDER.OBJ") {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(img.data()), img.size());
    return path;
  }
  // Runs burnunit with the argument; the keys come first: any key at the start screen, and a
  // key for the last message long after.
  int run(const std::string& arg) { return runArgs({arg}); }
  int runArgs(const std::vector<std::string>& args) {
    radio = std::make_unique<radiosim::RadioCore>(cfg, clock.nowMs() * 1000);
    edge = std::make_unique<SimEdge>(*radio, clock);
    edge->faults = faults;
    clock.stepper = [e = edge.get()](std::uint64_t deadlineMs) { e->runUntil(deadlineMs); };
    link = std::make_unique<burn::BusLink>(*edge, clock);
    con.key(' ', AtTheEnd);
    burn::BurnRun r(u, con, *link, clock);
    std::vector<std::string> argv{"burnunit"};
    argv.insert(argv.end(), args.begin(), args.end());
    code = r.main(argv);
    return code;
  }
  std::string lastScreen() const { return con.shownBeforeClear.empty() ? "" : con.shownBeforeClear.back(); }
  std::vector<const radiosim::RadioCore::Frame*> writes() const {
    std::vector<const radiosim::RadioCore::Frame*> w;
    for (const auto& f : radio->stats().received)
      if (f.type == 4 && !f.data.empty() && f.data[0] == 0x08) w.push_back(&f);
    return w;
  }
  static unsigned addr(const radiosim::RadioCore::Frame* f) { return (f->data[1] << 8) | f->data[2]; }
  int marks() const {
    int n = 0;
    for (char c : lastScreen()) n += static_cast<unsigned char>(c) == 0xFE;
    return n;
  }
};

inline std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace burntest
