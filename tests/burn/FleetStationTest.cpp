// The fleet station on the fake clock: twenty radios, each a simulated radio of its own with its
// own serial number (blank ones among them), one after another over the bus, with the service
// ledger in a file of the test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "burn/FleetStation.h"
#include "fleet/Fleet.h"
#include "image/RadioIdentity.h"
#include "tests/burn/FakeConsole.h"
#include "tests/burn/SimEdge.h"
#include "testkit/FleetKit.h"
#include "testkit/SimProcess.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using fp::fleet::State;
using fleettest::Fnr;

Bytes Read(const std::string& path) {
  const std::string s = fleettest::Slurp(path);
  return Bytes(s.begin(), s.end());
}

// One bench: the fleet, the ledger, the console and the fake clock; radios come one by one.
struct Bench {
  fleettest::Scratch scratch;
  std::string fleetDir;
  burntest::SteppedClock clock;
  burntest::FakeConsole con{clock};
  std::unique_ptr<radiosim::RadioCore> radio;
  std::unique_ptr<burntest::SimEdge> edge;
  std::unique_ptr<burn::BusLink> link;

  Bench() {
    setenv("RZN_LEDGER", (scratch.dir + "/ledger.sqlite").c_str(), 1);
    const rzntest::Result made = fleettest::MakeFleet(scratch.dir, "BRIGADE", fleettest::Table(20));
    EXPECT_EQ(made.code, 0) << made.err;
    // What the radios hold before: last year's images of the same radios (another call telegram).
    const rzntest::Result old = fleettest::MakeFleet(scratch.dir, "OLD", fleettest::Table(22, 1, "7"));
    EXPECT_EQ(old.code, 0) << old.err;
    fleetDir = scratch.dir + "/BRIGADE";
  }
  ~Bench() {
    clock.stepper = nullptr;
    unsetenv("RZN_LEDGER");
  }
  Bytes oldImage(int n) { return Read(scratch.dir + "/OLD/" + Fnr(n).substr(4) + ".OBJ"); }

  fp::fleet::Station station() {
    std::string why;
    auto f = fp::fleet::LoadFleet(fleetDir, why);
    EXPECT_TRUE(f) << why;
    auto ledger = fp::ledger::OpenLedger(fp::ledger::LedgerSetting());
    auto states = fp::fleet::StatesOf(*f, ledger.get());
    return fp::fleet::Station(std::move(*f), std::move(states));
  }

  // The radio holds row n's image, outside its own bytes 0000H, 0002H and 0005H.
  bool holdsRow(int n) {
    const Bytes want = Read(fleetDir + "/" + Fnr(n).substr(4) + ".OBJ");
    if (want.size() != fp::PromSize) return false;
    for (std::size_t i = 0; i < fp::PromSize; ++i)
      if (i != 0 && i != 2 && i != 5 && radio->prom()[i] != want[i]) return false;
    return true;
  }
  std::string b_row(int r) { return con.screen.rowTrimmed(r) + "\n"; }
  // A radio comes: its PROM (empty: blank), the keys the technician gives; the run's exit code.
  // On the same line (sameLine): the radio before is replaced, the bus link kept as the station keeps it.
  int comes(fp::fleet::StationLoop& fs, radiosim::RadioConfig cfg, const std::vector<int>& keys = {},
            bool sameLine = false) {
    if (sameLine && link) {
      *radio = radiosim::RadioCore(cfg, clock.nowMs() * 1000);
    } else {
      radio = std::make_unique<radiosim::RadioCore>(cfg, clock.nowMs() * 1000);
      edge = std::make_unique<burntest::SimEdge>(*radio, clock);
      link = std::make_unique<burn::BusLink>(*edge, clock);
    }
    clock.stepper = [e = edge.get()](std::uint64_t deadlineMs) { e->runUntil(deadlineMs); };
    con.key(' ');  // the start screen's key
    for (int k : keys) con.key(k, burntest::AtTheEnd);  // typed at the prompt, after the read
    int code = -1;
    try {
      code = burn::FleetRadio(fs, con, *link, clock, false, nullptr);
    } catch (const burntest::NoKeyLeft&) {
      std::string shown;
      for (int r = 0; r < plat::Screen::Rows; ++r) shown += b_row(r);
      ADD_FAILURE() << "a wait for a key the test did not give, at:\n" << shown;
    }
    clock.stepper = nullptr;
    return code;
  }
};

radiosim::RadioConfig Holding(const Bytes& prom) {
  radiosim::RadioConfig c;
  c.prom = prom;
  c.promType = 0x00;  // the radio's own PROM type byte, not the image's option byte
  return c;
}

std::vector<int> Typed(const std::string& s) {
  std::vector<int> k(s.begin(), s.end());
  k.push_back(13);
  return k;
}

TEST(FleetStation, TwentyRadiosDoneWithAnIntruderAWrongBandAndACutFinishedAfterARestart) {
  Bench b;
  burn::StationConsole screen(b.con);
  std::vector<Bytes> written(21);
  {
    fp::fleet::Station st = b.station();
    fp::fleet::StationLoop fs(st, screen);
    for (int n = 1; n <= 20; ++n) {
      if (n == 7) {  // an intruder first: a radio of the same type that is not in the fleet
        EXPECT_EQ(b.comes(fs, Holding(b.oldImage(22))), 4);
        EXPECT_NE(fs.lastOutcome().find("F-Nr F9116M000022 is not in fleet BRIGADE"), std::string::npos) << fs.lastOutcome();
        EXPECT_TRUE(b.radio->stats().lineOk);
      }
      if (n == 9) {  // radio 9 of another band: refused, its row says why
        Bytes other = b.oldImage(9);
        other[0x07DF] = static_cast<std::uint8_t>((other[0x07DF] & 0x0F) | 0x30);
        EXPECT_EQ(b.comes(fs, Holding(other)), 4);
        EXPECT_NE(fs.lastOutcome().find("another band"), std::string::npos) << fs.lastOutcome();
        EXPECT_EQ(st.states()[8].state, State::Refused);
        EXPECT_EQ(b.radio->prom()[0x07DF] >> 4, 3) << "nothing written into it";
        continue;  // the right radio 9 comes after the restart
      }
      if (n == 13) {  // radio 13 is cut in the middle of its write: the station is stopped here
        radiosim::RadioConfig cut = Holding(b.oldImage(13));
        cut.powerOffAfterWrites = 1;
        EXPECT_NE(b.comes(fs, cut), 0);
        EXPECT_EQ(st.states()[12].state, State::Failed);
        written[13] = Bytes(b.radio->prom().begin(), b.radio->prom().end());
        break;
      }
      const bool blank = n % 5 == 0;  // 5 and 10: never programmed; the serial number is scanned
      const int code = blank ? b.comes(fs, radiosim::RadioConfig{}, Typed(Fnr(n))) : b.comes(fs, Holding(b.oldImage(n)));
      EXPECT_EQ(code, 0) << "radio " << n << ": " << fs.lastOutcome();
      EXPECT_NE(fs.lastOutcome().find("radio done: next radio"), std::string::npos) << fs.lastOutcome();
      EXPECT_TRUE(b.holdsRow(n)) << n;
      written[static_cast<std::size_t>(n)] = Bytes(b.radio->prom().begin(), b.radio->prom().end());
    }
    // The table between two radios.
    b.con.key(' ');
    EXPECT_TRUE(fs.next(nullptr));
    const std::string title = b.con.screen.rowTrimmed(0);
    EXPECT_NE(title.find("Fleet BRIGADE: 20 rows, 11 done, 7 waiting, 1 failed, 1 refused"), std::string::npos) << title;
    EXPECT_NE(b.con.screen.rowTrimmed(1).find("time per radio"), std::string::npos);
    EXPECT_NE(b.con.screen.rowTrimmed(1).find("1 radio not in the fleet refused"), std::string::npos) << b.con.screen.rowTrimmed(1);
    EXPECT_NE(b.con.screen.rowTrimmed(20).find("Row 13 (F9116M000013): failed: No answer: the radio was switched off"), std::string::npos)
        << b.con.screen.rowTrimmed(20);
  }
  {
    // The restart: a new station takes the states from the ledger and the refusals.
    fp::fleet::Station st = b.station();
    EXPECT_EQ(st.states()[0].state, State::Done);
    EXPECT_EQ(st.states()[8].state, State::Refused);
    EXPECT_EQ(st.states()[12].state, State::Failed);
    EXPECT_EQ(st.states()[13].state, State::Waiting);
    fp::fleet::StationLoop fs(st, screen);
    EXPECT_EQ(b.comes(fs, Holding(written[13])), 0) << fs.lastOutcome();
    EXPECT_TRUE(b.holdsRow(13));
    EXPECT_EQ(b.comes(fs, Holding(b.oldImage(9))), 0) << "the right radio 9: " << fs.lastOutcome();
    EXPECT_TRUE(b.holdsRow(9));
    for (int n = 14; n <= 20; ++n) {
      EXPECT_EQ(b.comes(fs, Holding(b.oldImage(n))), 0) << n << ": " << fs.lastOutcome();
      EXPECT_TRUE(b.holdsRow(n)) << n;
    }
    // One done already comes again: asked, and not written when the answer is no.
    EXPECT_EQ(b.comes(fs, Holding(written[3]), {'n'}), 4);
    EXPECT_NE(fs.lastOutcome().find("done already"), std::string::npos) << fs.lastOutcome();
    EXPECT_TRUE(st.allDone());
  }
  // The ledger and the status agree: every row done.
  fp::fleet::Station after = b.station();
  for (const fp::fleet::RowState& s : after.states()) EXPECT_EQ(s.state, State::Done) << s.why;
  const rzntest::Result status = rzntest::RunProgram("promtool", b.scratch.dir, {"fleet", "status", "BRIGADE", "--json"},
                                                     {"RZN_LEDGER=" + b.scratch.dir + "/ledger.sqlite"});
  EXPECT_EQ(status.code, 0) << status.out << status.err;
  EXPECT_NE(status.out.find("\"rows\": 20, \"done\": 20, \"waiting\": 0, \"failed\": 0, \"refused\": 0"), std::string::npos)
      << status.out;
}

// A radio switched off in the middle of its write, then the next radio on the same line: what
// the line saw of the first (the radio switched off) does not end the second's run.
TEST(FleetStation, ARadioSwitchedOffLeavesNothingForTheNextOnTheSameLine) {
  Bench b;
  burn::StationConsole screen(b.con);
  fp::fleet::Station st = b.station();
  fp::fleet::StationLoop fs(st, screen);
  radiosim::RadioConfig off = Holding(b.oldImage(1));
  off.powerOffAfterWrites = 1;
  EXPECT_EQ(b.comes(fs, off), 2);
  EXPECT_NE(fs.lastOutcome().find("switched off"), std::string::npos) << fs.lastOutcome();
  for (const int n : {2, 3}) {
    EXPECT_EQ(b.comes(fs, Holding(b.oldImage(n)), {}, true), 0) << "radio " << n << ": " << fs.lastOutcome();
    EXPECT_TRUE(b.holdsRow(n)) << n;
  }
  // One time per radio: the table's is the ledger's, as after a restart.
  const auto restarted = fp::fleet::StatesOf(st.fleet(), fp::ledger::OpenLedger(fp::ledger::LedgerSetting()).get());
  for (const std::size_t i : {std::size_t{1}, std::size_t{2}}) {
    EXPECT_EQ(st.states()[i].state, State::Done) << i;
    EXPECT_EQ(st.states()[i].ms, restarted[i].ms) << i;
  }
  // The call for the next radio stands out: reverse video, seen from across the bench.
  b.con.key(27);
  EXPECT_FALSE(fs.next(nullptr));
  EXPECT_EQ(b.con.screen.rowTrimmed(24).find("Next radio: connect it and press a key."), 0u) << b.con.screen.rowTrimmed(24);
  EXPECT_NE(b.con.screen.cell(24, 0).attr, b.con.screen.cell(23, 0).attr) << "in reverse video";
}

TEST(FleetStation, AnImageChangedSinceTheFleetWasMadeIsNotWritten) {
  Bench b;
  burn::StationConsole screen(b.con);
  const std::string path = b.fleetDir + "/" + Fnr(2).substr(4) + ".OBJ";
  Bytes img = Read(path);
  img[0x0100] ^= 0x01;
  fleettest::Put(path, std::string(img.begin(), img.end()));
  fp::fleet::Station st = b.station();
  fp::fleet::StationLoop fs(st, screen);
  EXPECT_EQ(b.comes(fs, Holding(b.oldImage(2))), 4);
  EXPECT_NE(fs.lastOutcome().find(Fnr(2).substr(4) + ".OBJ changed since the fleet was made"), std::string::npos)
      << fs.lastOutcome();
  EXPECT_EQ(st.states()[1].state, State::Refused);
  EXPECT_EQ(b.radio->stats().received.size() > 0 && b.holdsRow(2), false) << "nothing of it written";
  // The other rows go on, and the ledger names the fleet's image.
  EXPECT_EQ(b.comes(fs, Holding(b.oldImage(3))), 0) << fs.lastOutcome();
  auto ledger = fp::ledger::OpenLedger(fp::ledger::LedgerSetting());
  fp::ledger::Filter f;
  f.fnr = Fnr(3);
  const auto records = ledger->history(f);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].imageFile, b.fleetDir + "/" + Fnr(3).substr(4) + ".OBJ");
  EXPECT_EQ(records[0].outcome, fp::ledger::Outcome::Verified);
  EXPECT_EQ(records[0].fleet, "BRIGADE") << "the fleet's name, recorded by the station";
}

// burnunit --fleet without a terminal: one radio written, then the key script is used up and
// the station ends as if stopped, instead of waiting for a next radio no one will connect.
TEST(FleetStation, AHeadlessStationEndsWhenItsKeyScriptIsUsedUp) {
  fleettest::Scratch scratch;
  ASSERT_EQ(fleettest::MakeFleet(scratch.dir, "BRIGADE", fleettest::Table(3)).code, 0);
  ASSERT_EQ(fleettest::MakeFleet(scratch.dir, "OLD", fleettest::Table(3, 1, "7")).code, 0);
  const std::string ledger = "RZN_LEDGER=" + scratch.dir + "/ledger.sqlite";
  burntest::SimProcess sim(
      {"--power-on-ms", "0", "--prom-type", "00", "--prom", scratch.dir + "/OLD/" + Fnr(2).substr(4) + ".OBJ"});
  ASSERT_TRUE(sim.started());
  // The key for the next radio, the run's start screen and its service mode question; no more.
  const rzntest::Result r = rzntest::RunProgram(
      "burnunit", scratch.dir, {"--fleet", "BRIGADE"},
      {"RZN_SERIAL=unix:" + sim.socket, "RZN_HEADLESS=1", "RZN_KEYS=SPACE SPACE y", ledger});
  EXPECT_EQ(r.code, 5) << r.out << r.err;
  EXPECT_NE(r.out.find("Row 2 (F9116M000002): radio done: next radio"), std::string::npos) << r.out;
  const rzntest::Result h =
      rzntest::RunProgram("promtool", scratch.dir, {"history", "--fleet", "BRIGADE"}, {ledger});
  EXPECT_EQ(h.code, 0) << h.err;
  EXPECT_NE(h.out.find("verified    61 14 F9116M000002 " + Fnr(2).substr(4) + ".OBJ  fleet BRIGADE\n"),
            std::string::npos)
      << h.out;
  // No radio at all: the station shows its table and ends at once.
  const rzntest::Result none = rzntest::RunProgram("burnunit", scratch.dir, {"--fleet", "BRIGADE"},
                                                   {"RZN_SERIAL=unix:" + sim.socket, "RZN_HEADLESS=1", ledger});
  EXPECT_EQ(none.code, 5) << none.out << none.err;
  EXPECT_NE(none.out.find("Fleet BRIGADE: 3 rows, 1 done, 2 waiting"), std::string::npos) << none.out;
}

}  // namespace
