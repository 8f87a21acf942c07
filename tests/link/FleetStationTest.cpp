// loadlink's fleet station on the fake clock: radios one after another through the simulated
// PONTO box, each found by its whole serial number, written and read back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "fleet/Fleet.h"
#include "link/FleetStation.h"
#include "testkit/FleetKit.h"
#include "tests/link/CoreLine.h"
#include "testkit/RunFixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using fleettest::Fnr;
using fp::fleet::State;

// A fake machine with a ledger and two fleets in a scratch directory. comes() puts one radio after
// another on a new box, and station() loads the fleet and its states afresh. Members are
// initialised in declaration order, so keys, clock and speaker must stand before the machine that
// takes them, and the console before com and screen.
struct Bench {
  fleettest::Scratch scratch;
  linktest::StagedKeys keys;
  plat::FakeClock clock;
  plat::RecordingSpeaker speaker;
  plat::Machine machine{keys, clock, speaker};
  con::Console console{machine};
  std::unique_ptr<pontosim::PontoCore> box;
  linktest::LineLog log;
  // The lambda looks at box when a line is opened, not when com is built, so a radio is reached
  // through the box that comes() made last.
  con::ComPorts com{console, [this](int port) -> plat::OpenResult {
                      if (port != 0 || !box) return {nullptr, "no such port"};
                      return {std::make_unique<linktest::CoreLine>(*box, clock, log), {}};
                    },
                    [](int) { return std::string("/dev/ttyS0"); }};
  loadlink::StationConsole screen{console};
  loadlink::LoadLink settings;
  std::optional<fp::xfer::PontoModel> model;

  Bench() {
    setenv("RZN_LEDGER", (scratch.dir + "/ledger.sqlite").c_str(), 1);
    EXPECT_EQ(fleettest::MakeFleet(scratch.dir, "BRIGADE", fleettest::Table(6)).code, 0);
    // Seven rows against BRIGADE's six, so that old(7) gives a radio the fleet does not list.
    EXPECT_EQ(fleettest::MakeFleet(scratch.dir, "OLD", fleettest::Table(7, 1, "7")).code, 0);
    settings.headless = true;
  }
  // The environment belongs to the whole process: a later test would otherwise inherit a ledger
  // path inside this bench's scratch directory.
  ~Bench() { unsetenv("RZN_LEDGER"); }

  std::array<std::uint8_t, fp::PromSize> old(int n) {
    // The file name is the serial number without its first four characters: F9116M000007 is kept
    // in 6M000007.OBJ.
    const std::string s = fleettest::Slurp(scratch.dir + "/OLD/" + Fnr(n).substr(4) + ".OBJ");
    std::array<std::uint8_t, fp::PromSize> p{};
    std::copy(s.begin(), s.end(), p.begin());
    p[0] = 0x00;  // the radio's own PROM type byte
    return p;
  }
  fp::fleet::Station station() {
    std::string why;
    auto f = fp::fleet::LoadFleet(scratch.dir + "/BRIGADE", why);
    auto ledger = fp::ledger::OpenLedger(fp::ledger::LedgerSetting());
    // The states are worked out while f still holds the fleet, which the next line moves away.
    auto states = fp::fleet::StatesOf(*f, ledger.get());
    return fp::fleet::Station(std::move(*f), std::move(states));
  }
  // A radio comes with its PROM; the answers: PONTO II (first radio only), a control box.
  int comes(fp::fleet::StationLoop& loop, const std::array<std::uint8_t, fp::PromSize>& prom, pontosim::BoxConfig cfg = {},
            const std::string& typed = "") {
    cfg.prom = prom;
    cfg.pace = true;
    box = std::make_unique<pontosim::PontoCore>(cfg);
    // model lives in the bench and goes to FleetRadio by reference. Once it is set, no answer is
    // staged for the PONTO question, not even for the new loop after the restart.
    if (!model) keys.whenAsked('y');
    keys.whenAsked('y');
    for (char c : typed) keys.whenAsked(static_cast<unsigned char>(c));
    if (!typed.empty()) keys.whenAsked('\r');
    return loadlink::FleetRadio(loop, console, com, settings, model);
  }
  bool holdsRow(int n) {
    const std::string want = fleettest::Slurp(scratch.dir + "/BRIGADE/" + Fnr(n).substr(4) + ".OBJ");
    for (std::size_t i = 3; i < fp::PromSize; ++i)  // 0000H-0002H are never sent, 0005H is the radio's
      if (i != 5 && box->prom()[i] != static_cast<std::uint8_t>(want[i])) return false;
    return true;
  }
};

TEST(LinkFleetStation, RadiosFoundByTheirWholeSerialNumberWrittenAndReadBack) {
  Bench b;
  // Declared outside both scopes, because it carries radio 5's PROM from the broken run over the
  // restart.
  std::array<std::uint8_t, fp::PromSize> cut{};
  {
    fp::fleet::Station st = b.station();
    fp::fleet::StationLoop loop(st, b.screen);
    EXPECT_EQ(b.comes(loop, b.old(1)), 0) << loop.lastOutcome();
    EXPECT_TRUE(b.holdsRow(1));
    EXPECT_NE(loop.lastOutcome().find("radio done: next radio"), std::string::npos) << loop.lastOutcome();
    // An erased PROM holds no serial number to read, so the number is typed in for this radio.
    std::array<std::uint8_t, fp::PromSize> blank;
    blank.fill(0xFF);
    blank[0] = 0x00;
    EXPECT_EQ(b.comes(loop, blank, {}, Fnr(2)), 0) << loop.lastOutcome();
    EXPECT_TRUE(b.holdsRow(2));
    EXPECT_EQ(b.comes(loop, b.old(7)), 4) << "not in the fleet";
    EXPECT_NE(loop.lastOutcome().find("F-Nr F9116M000007 is not in fleet BRIGADE"), std::string::npos) << loop.lastOutcome();
    EXPECT_EQ(b.box->counts().recordsGood, 0);
    // Another radio whose serial number ends as row 3's does: told apart by its first characters.
    std::array<std::uint8_t, fp::PromSize> lookalike = b.old(3);
    lookalike[0x07CC] = 'G';
    EXPECT_EQ(b.comes(loop, lookalike), 4);
    EXPECT_EQ(b.box->counts().recordsGood, 0);
    std::array<std::uint8_t, fp::PromSize> band = b.old(4);
    // Keeps the low four bits and sets the high four to 3: 12H would become 32H.
    band[0x07DF] = static_cast<std::uint8_t>((band[0x07DF] & 0x0F) | 0x30);
    EXPECT_EQ(b.comes(loop, band), 4);
    EXPECT_NE(loop.lastOutcome().find("another band"), std::string::npos) << loop.lastOutcome();
    pontosim::BoxConfig silent;
    silent.silentAfter = 40;
    EXPECT_NE(b.comes(loop, b.old(5), silent), 0);
    // States are counted from 0 in row order, so radio 5 is at index 4.
    EXPECT_EQ(st.states()[4].state, State::Failed);
    cut = b.box->prom();
  }
  {
    fp::fleet::Station st = b.station();  // the restart
    // The first station is gone by now, so what it learned can reach this one through the ledger
    // alone.
    EXPECT_EQ(st.states()[0].state, State::Done);
    EXPECT_EQ(st.states()[3].state, State::Refused);
    EXPECT_EQ(st.states()[4].state, State::Failed);
    fp::fleet::StationLoop loop(st, b.screen);
    // Radios 1 and 2 are done already, so these four complete the six rows. Radio 5 comes with the
    // PROM its broken run left, and the earlier refusal of row 4 does not bar the right radio.
    for (int n : {5, 3, 4, 6}) {
      EXPECT_EQ(b.comes(loop, n == 5 ? cut : b.old(n)), 0) << n << ": " << loop.lastOutcome();
      EXPECT_TRUE(b.holdsRow(n)) << n;
    }
    EXPECT_TRUE(st.allDone());
  }
}

}  // namespace
