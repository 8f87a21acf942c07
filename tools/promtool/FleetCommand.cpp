// promtool fleet make: one order and one image per row of a table, from a template order;
// promtool fleet status: the fleet's rows as the service ledger tells them.
#include <cctype>
#include <ctime>
#include <set>
#include <filesystem>
#include <iostream>

#include "CalcBatch.h"
#include "CalcOutput.h"
#include "Commands.h"
#include "LedgerAccess.h"
#include "fleet/Fleet.h"
#include "fleet/Make.h"
#include "fleet/Station.h"
#include "image/ImageFile.h"
#include "image/RadioIdentity.h"
#include "ledger/Sha256.h"
#include "text/TerminalText.h"
#include "text/TextFit.h"

namespace promtool {
namespace {

const char* const kHelp =
    "usage: promtool fleet make TEMPLATE.DTA FLEET.csv -o DIR [--year YY] [--week WW]\n"
    "                           [--text TEXT] [--crystal std|alt] [--jobs N]\n"
    "       promtool fleet status DIR [--json] [--ledger PATH|URL]\n"
    "\n"
    "fleet make writes one order (.DTA) and one image (.OBJ) per row of FLEET.csv into DIR:\n"
    "the template with the row's values, computed as promtool calc does (the SETUP options are\n"
    "calc's), and DIR/fleet.json, the list of the rows with their order, image, serial number,\n"
    "type, the image's SHA-256 and the messages. FLEET.csv is comma-separated (quotes for a\n"
    "value with commas or line ends, \"\" for a quote; CR LF or LF); its first row names the\n"
    "order keys, each row after it is one radio. Keys, whatever their case:\n"
    "  Fnr (required: the serial number, 1-12 letters and digits), Ord (the file name, 1-8\n"
    "  characters; default the last 8 of Fnr), Txt, Typ, Cb, CBT, CNU, IOL, ODA, TIO, CDI, CGG,\n"
    "  RPL, MIV, MAV, DEV, GCV, ACA, ALT, AFB, GTE, Opt.A .. Opt.H\n"
    "  KEY.N  channel slot N (1-99): CHF, TXF, RXF, CGE, CGD, POW, PLG, SPS      e.g. TXF.3\n"
    "  KEY.P  personality P (0-3): ADI, SDI, PRI, PTA, TKA, SKA, CCT, TON, GRP, ACT and the\n"
    "         telegrams ENC .. FDE (digits 12345 or 1.2.C1.)                      e.g. ENC.1\n"
    "  LINE.SUB.P  a sub-field of a personality's line: PRI.BDT, PTA.PLG, TON.PRE, TON.DUR,\n"
    "         TON.PAU, GRP.POS, GRP.BDT, TOE.IDT, PDE.SIL, ADE.REP, ADE.RTI, ADE.ACE ...\n"
    "An empty cell keeps the template's value. A row with an unknown key, a value its field\n"
    "refuses, the serial number or order name of another row, or a calculation message gets no\n"
    "image (named with its line and column on standard error); the other rows go on. A folder\n"
    "that holds a fleet is never made again: a changed template makes a new folder.\n"
    "Exit code: 0 every row has its image, 2 some rows have none, 1 a file or the arguments.\n"
    "\n"
    "fleet status prints the fleet as a table (row, Fnr, state: waiting, done, failed with why,\n"
    "refused) with the counts and the time per radio, from the service ledger (RZN_LEDGER or\n"
    "--ledger) and the radios the station refused, those not in the fleet named below the table\n"
    "(\"notInFleet\" in --json, one JSON object). Exit code 0 when every row with an image is\n"
    "done, 2 when some are not or no row has an image, 1 when the fleet or ledger cannot be read.\n";

// The time is UTC, so lists made in different time zones compare directly. The text is 19
// characters, which fits the buffer with its end mark.
std::string Now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// The cast to unsigned char is needed because std::tolower is undefined for the negative values a
// plain char can hold.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Digest(const plat::Bytes& b) { return fp::ledger::Sha256Hex(b); }

// Two hex bytes with a space between, such as "05 1A": five characters and the end mark.
std::string TypeDigits(const fp::PromImage& img) {
  const fp::xfer::RadioIdentity id = fp::xfer::IdentityOf(img.bytes);
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X %02X", id.type1, id.type2);
  return buf;
}

int Make(const Args& args) {
  std::vector<std::string> files;
  std::string dir;
  CalcSettings settings;
  unsigned jobs = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size()) {
      dir = args[++i];
      continue;
    }
    if (const int taken = ParseSetupOption(args, i, settings, jobs, "fleet make"); taken != 0) {
      if (taken < 0) return 1;
      continue;
    }
    if (args[i].starts_with("-")) {
      std::cerr << "promtool fleet make: unknown option " << args[i] << "\n";
      return 1;
    }
    files.push_back(args[i]);
  }
  if (files.size() != 2 || dir.empty()) {
    std::cerr << "promtool fleet make: give the template, the table and -o DIR (promtool fleet make TEMPLATE.DTA FLEET.csv -o DIR)\n";
    return 1;
  }
  const std::string& templ = files[0];
  const std::string& table = files[1];
  if (fp::fleet::HoldsFleet(dir)) {
    std::cerr << "promtool fleet make: " << dir << " holds a fleet already (" << fp::fleet::FleetFileName
              << "): its images are written once; make the new fleet into a new folder\n";
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) {
    std::cerr << "promtool fleet make: cannot make the folder " << dir << "\n";
    return 1;
  }
  Prepare(settings);
  fp::OrderRecord order = settings.defaults;
  if (!ReadOrder(templ, order)) return 1;
  const plat::ReadResult t = plat::ReadFile(templ, 1u << 20);
  const plat::ReadResult csv = plat::ReadFile(table, 256u << 20);
  if (!csv.ok || csv.truncated) {
    std::cerr << "promtool fleet make: " << table << ": " << (csv.ok ? "longer than 256 MB" : csv.error) << "\n";
    return 1;
  }
  const fp::fleet::Plan plan = fp::fleet::PlanFleet(order, std::string_view(reinterpret_cast<const char*>(csv.data.data()), csv.data.size()));
  if (!plan.error.empty()) {
    std::cerr << "promtool fleet make: " << table << ": " << plan.error << "\n";
    return 1;
  }
  for (const std::string& n : plan.notes) std::cerr << fp::ForTerminal(table + ": " + n) << "\n";

  fp::fleet::Fleet fleet;
  fleet.dir = dir;
  fleet.name = std::filesystem::weakly_canonical(std::filesystem::absolute(dir)).filename().string();
  fleet.templateFile = templ;
  fleet.templateDigest = t.ok ? Digest(t.data) : "";
  fleet.tableFile = table;
  fleet.tableDigest = Digest(csv.data);
  fleet.made = Now();
  // The folder's names, read once: a new name is written without a search for it in other cases.
  std::set<std::string> present;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    present.insert(Lower(it->path().filename().string()));
  std::vector<CalcJob> calc;
  std::vector<std::size_t> rowOfJob;
  for (std::size_t i = 0; i < plan.rows.size(); ++i) {
    const fp::fleet::PlannedRow& p = plan.rows[i];
    fleet.rows.push_back(p.row);
    if (p.refused()) continue;
    const std::string path = dir + "/" + p.row.order;
    const plat::WriteTarget target = present.count(Lower(p.row.order)) ? plat::TargetForWrite(path)
                                                                       : plat::WriteTarget{plat::WriteTarget::Way::Replace, path, ""};
    if (const plat::FileResult w = plat::WriteFileAtomic(target, p.orderText, plat::Durability::Later); !w.ok) {
      std::cerr << "promtool fleet make: " << path << ": " << w.error << "\n";
      return 1;
    }
    CalcJob job;
    job.order = path;
    job.image = dir + "/" + p.row.order.substr(0, p.row.order.size() - 4) + std::string(fp::ImageFileExt);
    job.imageExists = present.count(Lower(std::filesystem::path(job.image).filename().string())) > 0;
    calc.push_back(std::move(job));
    rowOfJob.push_back(i);
  }
  const BatchResult r = RunBatch(calc, settings, jobs ? jobs : DefaultJobs(), [&](std::size_t j, const OrderOutcome& out) {
    fp::fleet::FleetRow& row = fleet.rows[rowOfJob[j]];
    const std::string image = calc[j].image;
    if (out.status == OrderOutcome::Status::Written && out.errors == 0 && out.warnings == 0) {
      row.image = std::filesystem::path(image).filename().string();
      return;
    }
    for (const std::string& line : plat::SplitLines(OrderReport(calc[j], out, CalcStyle::Messages)))
      if (!line.empty()) row.messages.push_back("line " + std::to_string(row.line) + ": " + line);
    if (row.messages.empty()) row.messages.push_back("line " + std::to_string(row.line) + ": no image: " + out.reason);
    if (out.status == OrderOutcome::Status::Written) std::filesystem::remove(image, ec);  // no image for a row with messages
  });
  if (r.stoppedBy) {
    std::cerr << "promtool fleet make: stopped by " << SignalName(r.stoppedBy) << "; no fleet.json written, the folder is no fleet\n";
    EndBySignal(r.stoppedBy);
  }
  std::size_t images = 0;
  for (fp::fleet::FleetRow& row : fleet.rows) {
    for (const std::string& m : row.messages) std::cerr << fp::ForTerminal(table + ": " + m) << "\n";
    if (!row.hasImage()) continue;
    const plat::ReadResult img = plat::ReadFile(dir + "/" + row.image, fp::PromSize + 1);
    if (!img.ok || img.data.size() != fp::PromSize) {
      std::cerr << "promtool fleet make: " << dir << "/" << row.image << ": cannot be read back\n";
      return 1;
    }
    fp::PromImage p{};
    std::copy(img.data.begin(), img.data.end(), p.bytes.begin());
    row.digest = Digest(img.data);
    row.types = TypeDigits(p);
    ++images;
  }
  const std::string listPath = dir + "/" + std::string(fp::fleet::FleetFileName);
  if (const plat::FileResult w = plat::WriteFileAtomic(listPath, fp::fleet::FleetJson(fleet)); !w.ok) {
    std::cerr << "promtool fleet make: " << listPath << ": " << w.error << "\n";
    return 1;
  }
  std::cout << "fleet " << fp::ForTerminal(fleet.name) << ": " << fleet.rows.size() << " rows, " << images << " images, "
            << fleet.rows.size() - images << " rows without image -> " << listPath << "\n";
  return r.exitCode == 1 ? 1 : images == fleet.rows.size() ? 0 : 2;
}

int Status(const Args& args) {
  std::string dir, setting = fp::ledger::LedgerSetting();
  bool json = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--json") json = true;
    else if (args[i] == "--ledger" && i + 1 < args.size()) setting = args[++i];
    else if (dir.empty() && !args[i].starts_with("-")) dir = args[i];
    else {
      std::cerr << "promtool fleet status: unknown argument " << args[i] << "\n";
      return 1;
    }
  }
  if (dir.empty()) {
    std::cerr << "promtool fleet status: give the fleet's folder\n";
    return 1;
  }
  std::string why;
  const auto fleet = fp::fleet::LoadFleet(dir, why);
  if (!fleet) {
    std::cerr << "promtool fleet status: " << fp::ForTerminal(why) << "\n";
    return 1;
  }
  std::vector<fp::fleet::RowState> states = fp::fleet::StatesOf(*fleet, nullptr);
  std::error_code ec;
  // No ledger yet: no radio was written, every row waits.
  if (!fp::ledger::IsOff(setting) && (fp::ledger::IsPostgres(setting) || std::filesystem::exists(setting, ec))) {
    const auto ledger = OpenForReading(setting, "fleet status");
    if (!ledger) return 1;
    try {
      states = fp::fleet::StatesOf(*fleet, ledger.get());
    } catch (const fp::ledger::Error& e) {
      std::cerr << "promtool fleet status: " << fp::ledger::WithoutSecrets(e.what(), setting) << "\n";
      return 1;
    }
  }
  const std::vector<fp::fleet::Intruder> intruders = fp::fleet::IntrudersOf(*fleet);
  if (json) {
    std::cout << fp::fleet::StatusJson(*fleet, states, intruders);
  } else {
    for (const std::string& line :
         fp::fleet::StatusTable(*fleet, states, 80, static_cast<int>(fleet->rows.size()) + 2, intruders.size()))
      std::cout << fp::ForTerminal(line) << "\n";  // fleet.json may have been edited by hand
    for (const fp::fleet::Intruder& i : intruders)
      std::cout << fp::ForTerminal("not in the fleet: " + i.fnr + ": " + i.why) << "\n";
  }
  return fp::fleet::CountStates(*fleet, states).allDone() ? 0 : 2;
}

}  // namespace

int Fleet(const Args& args) {
  if (args.empty() || WantsHelp(args)) {
    std::cout << fp::FitHelp(kHelp);
    return args.empty() ? 1 : 0;
  }
  const Args rest(args.begin() + 1, args.end());
  if (args[0] == "make") return Make(rest);
  if (args[0] == "status") return Status(rest);
  std::cerr << "promtool fleet: make or status, not " << args[0] << "\n\n" << fp::FitHelp(kHelp);
  return 1;
}

}  // namespace promtool
