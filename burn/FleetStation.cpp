#include "burn/FleetStation.h"

#include <cstdio>

#include "burn/BurnRun.h"
#include "ledger/Ledger.h"
#include "text/TextFit.h"

namespace burn {
namespace {

constexpr int Cols = 80, TableRows = 19, OutcomeRow = 21, KeyRow = 24, AskRow = 22;
constexpr int Return = 13, Esc = 27, Backspace = 8;
constexpr std::size_t SerialMax = 12;

}  // namespace

std::optional<std::string> FleetStation::typeSerial(const std::string& prompt) {
  std::string typed;
  for (;;) {
    con_.vdspls(AskRow, 0, Escaped(prompt + typed));
    con_.vidclreol();
    const int key = con_.kbnec();
    if (key == Esc || key == keycode::F10 || key == keycode::F7) return std::nullopt;
    if (key == Return || key == '\n') {
      if (!typed.empty()) return typed;
      continue;
    }
    if ((key == Backspace || key == 127) && !typed.empty()) typed.pop_back();
    else if (key > 0x20 && key < 0x7F && typed.size() < SerialMax) typed += static_cast<char>(key);
  }
}

bool FleetStation::askYes(const std::string& question) {
  con_.vdspls(AskRow, 0, Escaped(question));
  con_.vidclreol();
  return con_.fldyn('N') == 'Y';
}

int FleetStation::one(BusLink& link) {
  BurnUnit u;
  u.headless = headless_;
  u.interrupted = interrupted_;
  fp::fleet::Decision decision;
  bool decided = false;
  const fp::fleet::StationQuestions ask{
      [this](const std::string& prompt) { return typeSerial(prompt); },
      [this](const std::string& question) { return askYes(question); }};
  u.pickImage = [&](std::span<const std::uint8_t> radio, BurnUnit& unit) -> std::string {
    decision = st_.decide(radio, ask);
    decided = true;
    con_.vdspls(AskRow, 0, "");
    con_.vidclreol();
    if (!decision.write) return (decision.rowFound || decision.reason.find("not in fleet") != std::string::npos ? "Refused: " : "") +
                                decision.reason + ". Nothing was written.";
    const fp::fleet::FleetRow& row = st_.fleet().rows[decision.index];
    unit.filename = decision.imagePath;
    std::copy(decision.image.bytes.begin(), decision.image.bytes.end(), unit.promdata.begin());
    unit.nbytes = static_cast<int>(fp::PromSize);
    // The row, its type and what the write changes, above the write's own rows.
    con_.vdspls(1, 0, Escaped(fp::CutLeft("Row " + std::to_string(row.row) + ", F-Nr " + row.fnr + ", " + row.type + ": " +
                                             std::to_string(decision.changes.size()) + " fields change", Cols)));
    con_.vidclreol();
    for (std::size_t i = 0; i < 2 && i < decision.changes.size(); ++i) {
      con_.vdspls(2 + static_cast<int>(i), 2, Escaped(fp::CutLeft(decision.changes[i], Cols - 2)));
      con_.vidclreol();
    }
    return "";
  };
  const std::uint64_t started = clock_.nowMs();
  BurnRun run(u, con_, link, clock_);
  lastCode_ = run.main({"burnunit", "--changed", st_.fleet().dir});
  const std::int64_t ms = static_cast<std::int64_t>(clock_.nowMs() - started);
  if (decided && decision.write) {
    st_.finished(decision, lastCode_ == exitcode::Done, u.endText, ms);
    const fp::fleet::FleetRow& row = st_.fleet().rows[decision.index];
    last_ = "Row " + std::to_string(row.row) + " (" + row.fnr + "): " +
            (lastCode_ == exitcode::Done ? std::string(fp::fleet::NextRadioText) : "failed: " + u.endText);
  } else {
    last_ = u.endText.empty() ? "The radio was not written." : u.endText;
  }
  return lastCode_;
}

void FleetStation::showTable(int rows) {
  const std::vector<std::string> table = st_.table(Cols, rows);
  for (int r = 0; r < rows; ++r) {
    con_.vdspls(r, 0, r < static_cast<int>(table.size()) ? Escaped(table[static_cast<std::size_t>(r)]) : "");
    con_.vidclreol();
  }
}

bool FleetStation::next() {
  con_.vidclr();
  showTable(TableRows);
  int row = OutcomeRow - 1;
  for (const std::string& line : fp::WrapWords(last_, Cols)) {
    if (row >= KeyRow) break;
    con_.vdspls(row++, 0, Escaped(line));
    con_.vidclreol();
  }
  // A line that could not be used is tried again after a pause, not at once.
  if (lastCode_ == exitcode::Line) clock_.sleepMs(1000);
  con_.vdspls(KeyRow, 0, st_.allDone() ? "Every radio of the fleet is done. Any key: next radio, F10 or Esc: end."
                                       : "Next radio: connect it and press a key. F10 or Esc ends the station.");
  con_.vidclreol();
  if (interrupted_ && *interrupted_) return false;
  const int key = con_.kbnec();
  return key != keycode::F10 && key != Esc && !(interrupted_ && *interrupted_);
}

int RunFleetStation(const std::string& dir, RunConsole& con, BusLink& link, plat::Clock& clock, bool headless,
                    const volatile std::sig_atomic_t* interrupted) {
  std::string why;
  std::optional<fp::fleet::Fleet> fleet = fp::fleet::LoadFleet(dir, why);
  std::vector<fp::fleet::RowState> states;
  if (fleet) {
    try {
      const std::string setting = fp::ledger::LedgerSetting();
      states = fp::fleet::StatesOf(*fleet, nullptr);
      if (!fp::ledger::IsOff(setting)) states = fp::fleet::StatesOf(*fleet, fp::ledger::OpenLedger(setting).get());
    } catch (const fp::ledger::Error& e) {
      why = std::string("the service ledger cannot tell which radios are done: ") + e.what();
      fleet.reset();
    }
  }
  if (!fleet) {
    std::fprintf(stderr, "burnunit: %s\n", why.c_str());
    return exitcode::UsageOrFile;
  }
  fp::fleet::Station station(std::move(*fleet), std::move(states));
  FleetStation fs(station, con, clock, headless, interrupted);
  fs.next();  // the table first
  do {
    fs.one(link);
  } while (fs.next());
  con.vidclr();
  return station.allDone() ? exitcode::Done : exitcode::Interrupted;
}

}  // namespace burn
