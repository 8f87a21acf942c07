// The fleet: its table reader, the order keys a row sets, the plan of a table against the
// template, promtool fleet make and status, and the status table on a screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fleet/Csv.h"
#include "fleet/Fleet.h"
#include "fleet/Make.h"
#include "fleet/OrderKeys.h"
#include "fleet/Station.h"
#include "ledger/Sha256.h"
#include "orderdata/OrderFile.h"
#include "testkit/FleetKit.h"

namespace {

using namespace fp::fleet;
using fleettest::Fnr;

// Reduces a table to its cell texts, without line and column numbers, so that a whole table can be
// compared with one nested list.
std::vector<std::vector<std::string>> Texts(const CsvTable& t) {
  std::vector<std::vector<std::string>> out;
  for (const CsvRow& r : t.rows) {
    out.emplace_back();
    for (const CsvCell& c : r.cells) out.back().push_back(c.text);
  }
  return out;
}

TEST(FleetCsv, QuotesDoubledQuotesAndLineEndsAsSpreadsheetsWriteThem) {
  // The byte order mark is a literal of its own because F is a hex digit: written together, \xBF
  // and the F of Fnr would be read as one longer escape. The text mixes CR LF with bare LF, and
  // holds an empty line and a line of blanks around a comma; neither of these two gives a row.
  const CsvTable t = ReadCsv("\xEF\xBB\xBF" "Fnr,Txt\r\nF1,\"a, b\"\nF2,\"say \"\"hi\"\"\"\r\n\r\n , \r\nF3,\"two\r\nlines\"\nF4, x y ");
  ASSERT_TRUE(t.ok()) << t.error;
  const std::vector<std::vector<std::string>> want{
      {"Fnr", "Txt"}, {"F1", "a, b"}, {"F2", "say \"hi\""}, {"F3", "two\nlines"}, {"F4", "x y"}};
  EXPECT_EQ(Texts(t), want);
  EXPECT_EQ(t.rows[3].line, 6u) << "the blank rows count as lines";
  EXPECT_EQ(t.rows[4].line, 8u) << "a line end inside quotes counts too";
  EXPECT_EQ(t.rows[4].cells[1].column, 2u);
}

TEST(FleetCsv, ABrokenQuoteIsNamedWhereItStands) {
  const struct {
    std::string text;
    std::string error;
    std::size_t line, column;
  } cases[] = {
      {"Fnr,Txt\nF1,\"open", "a quoted field is not closed", 2, 2},
      {"Fnr,Txt\nF1,\"a\"b\n", "a character after the closing quote", 2, 2},
  };
  for (const auto& c : cases) {
    const CsvTable t = ReadCsv(c.text);
    EXPECT_EQ(t.error, c.error) << c.text;
    EXPECT_EQ(t.errorLine, c.line) << c.text;
    EXPECT_EQ(t.errorColumn, c.column) << c.text;
  }
}

// A channel field takes a number from 1 to 99, a personality field one from 0 to 3, and a
// sub-field stands between its line and the number, as in PRI.BDT.2. A general field takes no
// number, and a number missing, out of range or too many makes the key unknown. Small letters are
// taken as well.
TEST(FleetKeys, AddressingOfGeneralFieldsChannelsPersonalitiesAndSubFields) {
  const struct {
    std::string key;
    bool known;
  } cases[] = {
      {"Fnr", true}, {"fnr", true}, {"Ord", true}, {"Txt", true}, {"CNU", true}, {"Cb", true}, {"Opt.A", true},
      {"TXF.3", true}, {"txf.99", true}, {"POW.1", true}, {"ENC.0", true}, {"ENC.3", true}, {"PRI.BDT.2", true},
      {"ADE.ACE.1", true}, {"TON.1", true},
      {"TXF", false}, {"TXF.0", false}, {"TXF.100", false}, {"TXF.x", false}, {"ENC", false}, {"ENC.4", false},
      {"Fnr.1", false}, {"XYZ", false}, {"Opt", false}, {"PRI.XYZ.1", false}, {"", false}, {"TXF.3.1", false},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(FindOrderKey(c.key, why).has_value(), c.known) << c.key << ": " << why;
    // An unknown key has to come with a reason, since the messages to the user are built on it.
    if (!c.known) {
      EXPECT_FALSE(why.empty()) << c.key;
    }
  }
}

TEST(FleetKeys, EveryFieldOfTheOrdersTableIsAKey) {
  std::string why;
  // Fields that stand in the file alone are left out, with Ord as the exception: a row may name
  // its order file. Options are addressed behind "Opt.", so the field A becomes Opt.A.
  for (const auto& f : fp::OrderFields)
    if (f.form != fp::FileForm::FileOnly || f.name == "Ord") {
      const std::string key = (f.form == fp::FileForm::Option ? "Opt." : "") + std::string(f.key);
      EXPECT_TRUE(FindOrderKey(key, why)) << key << ": " << why;
    }
  // Holds the key of the last field that is not a sub-field, to put before the sub-fields that
  // follow it. This relies on SpsFields listing a line before its sub-fields; in another order the
  // keys built here would name the wrong line.
  std::string line;
  for (const auto& f : fp::SpsFields) {
    if (!fp::IsSubField(f.form)) line = std::string(f.key);
    const std::string key = (fp::IsSubField(f.form) ? line + "." + std::string(f.key) : line) + ".0";
    EXPECT_TRUE(FindOrderKey(key, why)) << key << ": " << why;
  }
}

TEST(FleetKeys, AValueIsSetOnlyWhenItsFieldTakesIt) {
  fp::OrderRecord o;
  // Channel 1 and personality 1 are put in use first, because a value for an unused one is refused
  // whatever it says. The cases for channel 2 and personality 2 rest on the rest of the record
  // staying unused.
  o.Channel(1).CHF = "1";
  o.Sps[1].SPS = "Y";
  const struct {
    std::string key, value;
    bool taken;
    std::string after;  // the value as the order then holds it
  } cases[] = {
      {"CNU", "42", true, "42"},        {"CNU", "10000", false, ""},   {"CNU", "4x", false, ""},
      {"TXF.1", "150.0125", true, "150.012500"}, {"TXF.1", "150.01234567", false, ""}, {"TXF.1", "-5", false, ""},
      {"TXF.2", "150.0125", false, ""},  // channel 2 is not in use
      {"ENC.1", "12345", true, "1.2.3.4.5."}, {"ENC.1", "1.C1.3.", true, "1.C1.3."}, {"ENC.1", "1.2,3", false, ""},
      {"ENC.2", "123", false, ""},  // personality 2 is not in use
      {"ENC.1", "N", true, "N"},       {"CGE.1", "123.0", true, "123.0"}, {"CGE.1", "300.0", false, ""},
      {"CGE.1", "CS", true, "CS"},     {"POW.1", "Y", true, "Y"},      {"POW.1", "yes", false, ""},
      {"Fnr", "F9116M000077", true, "F9116M000077"}, {"Fnr", "F 1", false, ""}, {"Fnr", "F9116M0000777", false, ""},
      {"Txt", "truck 1, brigade", true, "truck 1, brigade"}, {"Txt", "a\tb", false, ""},
      {"Cb", "6202", true, "6202"},    {"Cb", "6000", false, ""},    {"TIO", "N", true, "N"}, {"TIO", "9", false, ""},
      {"RPL", "0.6", true, "0.6"},     {"RPL", "7.1", false, ""},    {"TON.1", "ZV1", true, "ZV1"},
      {"TON.1", "XYZ", false, ""},     {"GRP.POS.1", "1357", true, "1357"}, {"GRP.POS.1", "13,5", false, ""},
      {"Opt.A", "L", true, "L"},       {"Opt.A", "X", false, ""},    {"CNU", "", false, ""},
  };
  for (const auto& c : cases) {
    std::string why;
    const auto key = FindOrderKey(c.key, why);
    ASSERT_TRUE(key) << c.key;
    // Each case works on its own copy, so no value carries over to the next one. The untouched
    // record also serves as the measure for a refusal, which must leave no half-set field behind.
    fp::OrderRecord changed = o;
    const std::string refused = SetOrderKey(changed, *key, c.value);
    EXPECT_EQ(refused.empty(), c.taken) << c.key << "=" << c.value << ": " << refused;
    if (c.taken) {
      // The value is read back in the form the order holds, which may differ from what was given:
      // 150.0125 comes back with six decimals, and 12345 as single digits each closed by a dot.
      EXPECT_EQ(OrderKeyValue(changed, *key), c.after) << c.key;
    } else {
      EXPECT_EQ(changed, o) << c.key << "=" << c.value << " changed the order";
    }
  }
  // Setting one key can change other fields too. The box 6402 must set the type digit both as text
  // in CBT and as a number in CbType, or the two would disagree within one order.
  fp::OrderRecord boxed = o;
  std::string why;
  SetOrderKey(boxed, *FindOrderKey("Cb", why), "6402");
  EXPECT_EQ(boxed.CBT, "5") << "a box brings its type digit";
  EXPECT_EQ(boxed.CbType, 5);
}

// Reads the template order anew for each plan, so a test cannot see what another did to it.
fp::OrderRecord Template() {
  fp::OrderRecord o;
  fp::ReadOrderText(fleettest::Slurp(RZN_FLEET_TEMPLATE), o);
  return o;
}

TEST(FleetPlan, EachRowItsOrderAndEveryFaultWithItsRowAndColumn) {
  const std::string table =
      "Fnr,CNU,XYZ,ENC.0,TXF.2\r\n"
      "F9116M000001,1,,11111,151.0\r\n"   // row 1: good
      "F9116M000002,2,zz,22222,\r\n"      // row 2: a value under the unknown key
      "F9116M000003,99999,,33333,\r\n"    // row 3: CNU refused
      "F9116M000004,4,,44444,,extra\r\n"  // row 4: a value with no key
      "F9116M000005,5,,55555,\r\n"        // row 5 and 6: the same serial number
      "f9116m000005,6,,66666,\r\n"
      ",7,,77777,\r\n";                   // row 7: no serial number
  const Plan p = PlanFleet(Template(), table);
  ASSERT_TRUE(p.error.empty()) << p.error;
  // An unknown key in the header is a note and not an error of the plan: rows that leave its
  // column empty can still be made, and just the row with a value under it is refused.
  ASSERT_EQ(p.notes.size(), 1u);
  // rfind with position 0 finds the text at the very start or not at all, so this tests a prefix
  // and leaves the rest of the message free.
  EXPECT_EQ(p.notes[0].rfind("line 1, column 3 (XYZ): unknown key", 0), 0u) << p.notes[0];
  ASSERT_EQ(p.rows.size(), 7u);
  EXPECT_FALSE(p.rows[0].refused()) << (p.rows[0].row.messages.empty() ? "" : p.rows[0].row.messages[0]);
  EXPECT_NE(p.rows[0].orderText.find("CNU=1\r\n"), std::string::npos);
  EXPECT_NE(p.rows[0].orderText.find("CHF=2,TXF=151.000000"), std::string::npos);
  // 11111 becomes five digits, each with its dot, and the eleven dots after them close the empty
  // places, 16 in all.
  EXPECT_NE(p.rows[0].orderText.find("ENC=1.1.1.1.1." + std::string(11, '.') + ",TON=S"), std::string::npos) << "the template's tone system stays";
  // Without an Ord column the file is named after the last eight characters of the serial number:
  // F9116M000001 gives 6M000001.
  EXPECT_EQ(p.rows[0].row.order, "6M000001.DTA");
  const std::pair<std::size_t, std::string> faults[] = {
      {1, "line 3, column 3 (XYZ): unknown key"},
      {2, "line 4, column 2 (CNU): CNU takes 1 to 9999"},
      {3, "line 5, column 6: a value with no key in the header row"},
      {4, "line 6, column 1 (Fnr): the serial number F9116M000005 stands in rows 5, 6: none of them is made"},
      {5, "line 7, column 1 (Fnr): the serial number F9116M000005 stands in rows 5, 6"},
      {6, "line 8, column 1 (Fnr): no serial number"},
  };
  for (const auto& [i, text] : faults) {
    const PlannedRow& r = p.rows[i];
    EXPECT_TRUE(r.refused()) << i;
    // A refused row must not name an order file, as none is made for it.
    EXPECT_TRUE(r.row.order.empty()) << i;
    ASSERT_FALSE(r.row.messages.empty()) << i;
    EXPECT_EQ(r.row.messages[0].rfind(text, 0), 0u) << r.row.messages[0];
  }
}

// A typo in a row's Fnr: that row is refused without a serial number (not the template's,
// F9116M000001), and the good row that holds F9116M000001 is made.
TEST(FleetPlan, ARowWhoseFnrIsRefusedKeepsNoSerialNumberItWasNotGiven) {
  const Plan p = PlanFleet(Template(), fleettest::Slurp(RZN_FLEET_CASES "/fleet-bad-fnr-row.csv"));
  ASSERT_TRUE(p.error.empty()) << p.error;
  ASSERT_EQ(p.rows.size(), 3u);
  EXPECT_TRUE(p.rows[0].refused());
  EXPECT_EQ(p.rows[0].row.fnr, "");
  // Exactly one message: the refused value must not bring a second complaint about a missing or
  // repeated serial number.
  ASSERT_EQ(p.rows[0].row.messages.size(), 1u);
  EXPECT_EQ(p.rows[0].row.messages[0], "line 2, column 1 (Fnr): Fnr takes 1 to 12 letters and digits");
  for (std::size_t i : {1u, 2u}) {
    EXPECT_FALSE(p.rows[i].refused()) << (p.rows[i].row.messages.empty() ? "" : p.rows[i].row.messages[0]);
    // Here i is both the index and the last digit of the serial number, because the refused row
    // takes index 0.
    EXPECT_EQ(p.rows[i].row.fnr, "F9116M00000" + std::to_string(i));
  }
}

// These faults concern the table as a whole, so they stand in the error of the plan and not in the
// messages of a row. The fault of the CSV reader is passed on with its line and column.
TEST(FleetPlan, ATableWithoutSerialNumbersOrHeaderIsNoFleet) {
  EXPECT_NE(PlanFleet(Template(), "CNU,ENC.0\n1,2\n").error.find("no Fnr column"), std::string::npos);
  EXPECT_NE(PlanFleet(Template(), "").error.find("empty"), std::string::npos);
  EXPECT_NE(PlanFleet(Template(), "Fnr\n\"F1\n").error.find("line 2, column 1: a quoted field is not closed"), std::string::npos);
}

TEST(FleetMake, OneOrderAndImagePerRowTheFaultyRowsNamedAndTheFolderMadeOnce) {
  fleettest::Scratch s;
  // Rows 1 and 4 are good, and their empty TXF.1 leaves the template's frequency. Row 2 fails
  // late: 999.0 is a well-formed frequency, so the plan takes it and the calculation objects. Row
  // 3 fails early, as 3x is no CNU. The two stages leave different files behind, checked below.
  const std::string table = "Fnr,Ord,CNU,TXF.1\r\n" + Fnr(1) + ",TRUCK1,1,\r\n" + Fnr(2) + ",TRUCK2,2,999.0\r\n" +
                            Fnr(3) + ",TRUCK3,3x,\r\n" + Fnr(4) + ",TRUCK4,4,\r\n";
  const rzntest::Result r = fleettest::MakeFleet(s.dir, "F", table);
  // Exit code 2 says that the fleet was made but some rows have no image. A run in which each row
  // gets its image ends with 0, and one that makes no fleet, as the second run below, with 1.
  EXPECT_EQ(r.code, 2) << r.err;
  // The calculation judges the order as a whole, so its message names the line without a column; a
  // refused value names both.
  EXPECT_NE(r.err.find("F.csv: line 3: "), std::string::npos) << "the calculation's message on its row: " << r.err;
  EXPECT_NE(r.err.find("Frequency not in any Band-Range"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("F.csv: line 4, column 3 (CNU): CNU takes 1 to 9999"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("4 rows, 2 images, 2 rows without image"), std::string::npos) << r.out;
  namespace fs = std::filesystem;
  EXPECT_TRUE(fs::exists(s.dir + "/F/TRUCK1.OBJ"));
  EXPECT_TRUE(fs::exists(s.dir + "/F/TRUCK4.OBJ"));
  EXPECT_FALSE(fs::exists(s.dir + "/F/TRUCK2.OBJ")) << "no image for a row with a calculation message";
  EXPECT_TRUE(fs::exists(s.dir + "/F/TRUCK2.DTA")) << "its order stays to be looked at";
  EXPECT_FALSE(fs::exists(s.dir + "/F/TRUCK3.DTA"));

  std::string why;
  const auto fleet = LoadFleet(s.dir + "/F", why);
  ASSERT_TRUE(fleet) << why;
  EXPECT_EQ(fleet->name, "F");
  ASSERT_EQ(fleet->rows.size(), 4u);
  EXPECT_EQ(fleet->rows[0].fnr, Fnr(1));
  EXPECT_EQ(fleet->rows[0].type, "RZN6114S25CxL");
  // 64 characters are the length of a SHA-256 digest in hex.
  EXPECT_EQ(fleet->rows[0].digest.size(), 64u);
  EXPECT_TRUE(LoadRowImage(*fleet, fleet->rows[0], why)) << why;
  EXPECT_EQ(fleet->rowOf(Fnr(4) + "  ")->row, 4u) << "a serial number as the PROM holds it, blanks after it";
  EXPECT_EQ(fleet->rowOf(Fnr(2)), nullptr) << "a row without image has no radio";
  ASSERT_FALSE(fleet->rows[1].messages.empty());

  const rzntest::Result again = fleettest::MakeFleet(s.dir, "F", table);
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.err.find("holds a fleet already"), std::string::npos) << again.err;
  // The file is compared with the fleet loaded before the second run. This also requires FleetJson
  // to write, byte for byte, what LoadFleet had read.
  EXPECT_EQ(fleettest::Slurp(s.dir + "/F/fleet.json"), FleetJson(*fleet) ) << "nothing of it changed";
}

TEST(FleetStatus, FromTheLedgerAsATableThatFitsTheScreenAndAsJson) {
  fleettest::Scratch s;
  ASSERT_EQ(fleettest::MakeFleet(s.dir, "F", fleettest::Table(3)).code, 0);
  // The variable points the program to a ledger inside the scratch folder, so that writes recorded
  // elsewhere cannot change the counts.
  const rzntest::Result st = rzntest::RunProgram("promtool", s.dir, {"fleet", "status", "F"},
                                                 {"RZN_LEDGER=" + s.dir + "/ledger.sqlite"});
  // Status ends with 2 here because rows are still waiting.
  EXPECT_EQ(st.code, 2) << st.err;
  EXPECT_NE(st.out.find("Fleet F: 3 rows, 0 done, 3 waiting, 0 failed, 0 refused"), std::string::npos) << st.out;
  EXPECT_NE(st.out.find("   1 F9116M000001 waiting"), std::string::npos) << st.out;

  // A thousand rows on 80 x 25: the title, the counts and the rows around the first open one.
  Fleet big;
  big.name = "BIG";
  // The states go with the rows by index, and a default one counts as waiting. With 500 done and
  // one failed below, 1000 - 500 - 1 = 499 remain waiting.
  std::vector<RowState> states(1000);
  for (std::size_t i = 0; i < 1000; ++i) {
    FleetRow r;
    r.row = i + 1;
    r.fnr = Fnr(static_cast<int>(i + 1));
    r.image = "X.OBJ";
    big.rows.push_back(r);
    // The time is in milliseconds: 14200 is shown as 14.2 s, and as all finished rows have the
    // same time, the time per radio is 14.2 s too.
    if (i < 500) states[i] = RowState{State::Done, "", 14200, 0};
  }
  // This is row 601, far below the part shown: the table begins at row 499, two before the first
  // open row 501, and has at most 23 lines left after the title and the counts. The failure
  // therefore shows in the counts and in the JSON, not among the rows on the screen.
  states[600] = RowState{State::Failed, "the radio did not answer the PROM read of C3F0H after 3 repeats", -1, 0};
  const std::vector<std::string> lines = StatusTable(big, states, 80, 25, 2);
  EXPECT_LE(lines.size(), 25u);
  for (const std::string& l : lines) EXPECT_LE(l.size(), 80u) << l;
  EXPECT_EQ(lines[0], "Fleet BIG: 1000 rows, 500 done, 499 waiting, 1 failed, 0 refused");
  EXPECT_EQ(lines[1], "time per radio 14.2 s; 2 radios not in the fleet refused");
  EXPECT_NE(lines[2].find(" 499 F9116M000499 done 14.2 s"), std::string::npos) << lines[2];
  const std::string json = StatusJson(big, states);
  EXPECT_NE(json.find("\"state\": \"failed\", \"why\": \"the radio did not answer"), std::string::npos);
}

// A radio not in the fleet is remembered as a row's refusal is: the next station and fleet
// status still name it. A fleet without one image is never done.
TEST(FleetStatus, ARadioNotInTheFleetIsRememberedAndAFleetWithoutImagesIsNotDone) {
  fleettest::Scratch s;
  ASSERT_EQ(fleettest::MakeFleet(s.dir, "F", fleettest::Table(2)).code, 0);
  std::string why;
  auto fleet = LoadFleet(s.dir + "/F", why);
  ASSERT_TRUE(fleet) << why;
  const std::string bytes = fleettest::Slurp(s.dir + "/F/" + fleet->rows[0].image);
  std::vector<std::uint8_t> intruder(bytes.begin(), bytes.end());
  const std::string other = "F9116M000099";
  // Turns a copy of row 1's image into that of a foreign radio by writing twelve other characters
  // where the image holds its serial number. The rest stays as it was, so the number is what sets
  // it apart.
  std::copy(other.begin(), other.end(), intruder.begin() + 0x7CC);
  {
    // The inner block ends this station before the next one is made, so the second cannot take
    // anything from the memory of the first. Both get their states without a ledger, and the
    // status runs below switch it off, so the radio must be remembered outside the ledger.
    Station st(*fleet, StatesOf(*fleet, nullptr));
    for (int twice = 0; twice < 2; ++twice) EXPECT_TRUE(st.decide(intruder, {}).refused);
    EXPECT_EQ(st.intruders(), 1u) << "one radio, refused twice";
  }
  Station next(*fleet, StatesOf(*fleet, nullptr));
  EXPECT_EQ(next.intruders(), 1u);
  ASSERT_EQ(IntrudersOf(*fleet).size(), 1u);
  EXPECT_EQ(IntrudersOf(*fleet)[0].fnr, other);
  const rzntest::Result st = rzntest::RunProgram("promtool", s.dir, {"fleet", "status", "F"}, {"RZN_LEDGER=off"});
  EXPECT_NE(st.out.find("not in the fleet: F9116M000099: F-Nr F9116M000099 is not in fleet F"), std::string::npos) << st.out;
  const rzntest::Result js = rzntest::RunProgram("promtool", s.dir, {"fleet", "status", "F", "--json"}, {"RZN_LEDGER=off"});
  EXPECT_NE(js.out.find("\"notInFleet\": [\n  {\"fnr\": \"F9116M000099\""), std::string::npos) << js.out;

  // Every row without its image (here: none could be made).
  Fleet empty = *fleet;
  // With no image there is nothing left to write, so a test for "no row open" alone would call
  // this fleet done. Both ways of asking, the counts and the station, must say no.
  for (FleetRow& r : empty.rows) r.image.clear();
  EXPECT_FALSE(CountStates(empty, StatesOf(empty, nullptr)).allDone());
  EXPECT_FALSE(Station(empty, {}).allDone());
}

// What a table or a hand-edited fleet.json holds reaches the terminal with its control bytes
// escaped: a header cell's in fleet make, a row's in fleet status.
TEST(FleetStatus, ControlBytesOfTheTableAndTheFileAreEscapedOnTheTerminal) {
  fleettest::Scratch s;
  const rzntest::Result made = fleettest::MakeFleet(s.dir, "F", "Fnr,X\x1B[2J\r\n" + Fnr(1) + ",1\r\n");
  EXPECT_EQ(made.err.find('\x1B'), std::string::npos) << made.err;
  EXPECT_NE(made.err.find("X\\x1B[2J"), std::string::npos) << made.err;
  std::string json = fleettest::Slurp(s.dir + "/F/fleet.json");
  const std::string fnr = "\"" + Fnr(1) + "\"";
  ASSERT_NE(json.find(fnr), std::string::npos) << json;
  // The file gets the JSON escapes as plain characters; they become the bytes 1B and 07 when
  // fleet.json is read. The status output must then turn them back into visible text.
  json.replace(json.find(fnr), fnr.size(), "\"F9\\u001b]0;owned\\u0007\"");
  fleettest::Put(s.dir + "/F/fleet.json", json);
  const rzntest::Result st = rzntest::RunProgram("promtool", s.dir, {"fleet", "status", "F"}, {"RZN_LEDGER=off"});
  EXPECT_EQ(st.out.find('\x1B'), std::string::npos) << st.out;
  EXPECT_EQ(st.out.find('\x07'), std::string::npos) << st.out;
  EXPECT_NE(st.out.find("F9\\x1B]0;owned\\x07"), std::string::npos) << st.out;
}

// A folder or a pipe where fleet.json or a row's image belongs is named as what it is, and a
// pipe is not opened (nothing would ever write into it).
TEST(FleetFile, AFolderOrAPipeInPlaceOfAFileIsNamedAsWhatItIs) {
  fleettest::Scratch s;
  ASSERT_EQ(fleettest::MakeFleet(s.dir, "F", fleettest::Table(1)).code, 0);
  std::string why;
  auto fleet = LoadFleet(s.dir + "/F", why);
  ASSERT_TRUE(fleet) << why;
  const std::string json = s.dir + "/F/fleet.json", image = s.dir + "/F/" + fleet->rows[0].image;
  for (const std::string& path : {json, image}) {
    const std::string kept = fleettest::Slurp(path);
    for (const bool pipe : {false, true}) {
      // The path has to be free for either replacement: mkfifo fails on a name that exists. On the
      // first pass this removes the real file.
      std::filesystem::remove(path);
      if (pipe) ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      else std::filesystem::create_directory(path);
      // Cleared so that a message left from the pass before cannot satisfy the checks below.
      why.clear();
      if (path == json) EXPECT_FALSE(LoadFleet(s.dir + "/F", why));
      else EXPECT_FALSE(LoadRowImage(*fleet, fleet->rows[0], why));
      EXPECT_NE(why.find(pipe ? "it is a pipe (FIFO), not a file" : "it is a folder"), std::string::npos) << why;
      EXPECT_EQ(why.find("not found"), std::string::npos) << why;
      std::filesystem::remove(path);
    }
    // Puts the file back with its old bytes, so that the image is tested in a fleet folder that is
    // otherwise whole.
    fleettest::Put(path, kept);
  }
}

TEST(FleetFile, AnyBytesAreReadWithoutHarmAndNoImageNameLeavesTheFolder) {
  // 5000 arrays inside one another: a reader that calls itself for each level without a limit
  // could run out of stack here.
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  for (const std::string& text : {std::string(), std::string("{"), std::string("[]"), std::string("{\"fleet\": 1}"), deep,
                                 std::string("{\"fleet\": \"x\", \"rows\": [1, \"a\", {\"row\": 1e300}]}"),
                                 std::string("{\"fleet\": \"x\", \"rows\": [{\"row\": \"\\u12"),
                                 std::string("{\"fleet\": \"x\", \"rows\": [{\"row\": -5, \"image\": \"../ELSE.OBJ\"}]}")}) {
    std::string why;
    const auto f = ParseFleetJson(text, why);
    // The text may be refused or read; the test allows both. What is read must hold no usable
    // image and no row number: 1e300 and -5 are no row numbers and give 0, and a name that leads
    // out of the folder, such as ../ELSE.OBJ, counts as no image.
    if (f)
      for (const FleetRow& r : f->rows) {
        EXPECT_FALSE(r.hasImage()) << text;
        EXPECT_EQ(r.row, 0u) << text;
      }
  }
  Fleet f;
  // A lone byte 81 is not valid UTF-8, so the name cannot go into JSON as it is and has to be
  // converted on writing and back on reading. The message below adds a quote, CR and LF, which
  // need escapes.
  f.name = "N\x81";
  FleetRow r;
  r.fnr = "F1";
  r.image = "F1.OBJ";
  r.messages = {"say \"\x94\"\r\n"};
  f.rows.push_back(r);
  std::string why;
  const auto back = ParseFleetJson(FleetJson(f), why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->name, f.name) << "code page 437 byte for byte";
  EXPECT_EQ(back->rows[0].messages, r.messages);
}

// Three things together make a row done: a verified outcome, a written digest equal to that of the
// row's image, and the name of this fleet in the record. Row 1 has them all, and each of the other
// four lacks one.
TEST(FleetStatus, ARowIsDoneByAStationsVerifiedWriteOfItsImageIntoItsSerialNumber) {
  fleettest::Scratch s;
  const std::string table =
      "Fnr,CNU\r\nf9116m000001,1\r\nF9116M000002,2\r\nF9116M000003,3\r\nF9116M000004,4\r\nF9116M000005,5\r\n";
  ASSERT_EQ(fleettest::MakeFleet(s.dir, "F", table).code, 0);
  std::string why;
  auto fleet = LoadFleet(s.dir + "/F", why);
  ASSERT_TRUE(fleet) << why;
  auto ledger = fp::ledger::OpenLedger(s.dir + "/ledger.sqlite");
  // Enters one write into the ledger in the two steps it needs: begin stores the record with the
  // image and returns the id, and complete closes it under that id with the outcome and the end
  // time.
  const auto record = [&](std::size_t row, fp::ledger::Outcome outcome, bool ownImage, const std::string& fleetName) {
    const std::string bytes = fleettest::Slurp(s.dir + "/F/" + fleet->rows[row].image);
    fp::ledger::Bytes img(bytes.begin(), bytes.end());
    // One flipped bit gives another digest. It lies away from the serial number at 7CC, so the
    // record still names the same radio, and the digest alone tells the images apart.
    if (!ownImage) img[0x100] ^= 1;
    fp::ledger::Record r;
    r.program = "burnunit";
    r.fleet = fleetName;
    // Identity and digest are both taken after the possible change, so the record describes the
    // bytes that were written.
    fp::ledger::TakeIdentity(r, img);
    r.startedMs = fp::ledger::NowMs();
    r.writtenDigest = fp::ledger::Sha256Hex(img);
    r.id = ledger->begin(r, std::span<const fp::ledger::Bytes>(&img, 1));
    r.outcome = outcome;
    r.reason = outcome == fp::ledger::Outcome::Verified ? "" : "the radio did not answer";
    r.endedMs = r.startedMs + 1;
    ledger->complete(r, {});
  };
  record(0, fp::ledger::Outcome::Verified, true, "F");     // a serial number of small letters, as written
  record(1, fp::ledger::Outcome::Interrupted, true, "F");
  record(2, fp::ledger::Outcome::Verified, false, "F");    // another image into radio 3: not this fleet's
  record(3, fp::ledger::Outcome::Verified, true, "");      // the row's file written by hand, not by the station
  record(4, fp::ledger::Outcome::Verified, true, "F2");    // a station of another fleet with the same image
  const std::vector<RowState> st = StatesOf(*fleet, ledger.get());
  EXPECT_EQ(st[0].state, State::Done);
  EXPECT_EQ(st[1].state, State::Failed);
  // The reason shown is the outcome's name followed by the reason in the record.
  EXPECT_EQ(st[1].why, "interrupted: the radio did not answer");
  // A write that does not count for this fleet leaves the row waiting, not failed: it is still to
  // be written.
  EXPECT_EQ(st[2].state, State::Waiting);
  EXPECT_EQ(st[3].state, State::Waiting);
  EXPECT_EQ(st[4].state, State::Waiting);
}

}  // namespace
