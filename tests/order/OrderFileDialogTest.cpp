/*
 * Exercises the prompts that write and read order files, with scripted keys and a scratch folder
 * as DataPath. Run() types the keys and calls the operation: an empty result means it came to its
 * end, any other text is the status row at the prompt where the keys ran out. Tests therefore
 * often call an operation twice, first with too few keys to see a message and then with the key
 * that answers it. The order, the file name and the screen live in the fixture and carry over from
 * one Run() to the next.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "order/FieldPrg.h"
#include "orderdata/OrderFile.h"
#include "order/OrderFileDialog.h"
#include "tests/orderdata/OrderFileTestUtil.h"
#include "platform/Machine.h"

namespace fp {
namespace {

namespace fs = std::filesystem;

// Every test gets a new folder, so Files() lists nothing but what that test and the code under
// test put there.
class OrderFileDialog : public ::testing::Test {
 protected:
  OrderFileDialog() {
    std::string pattern = (fs::temp_directory_path() / "rzn-dta-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so the string must be writable and dir may be
    // taken from it only afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    s.DataPath = dir;
  }
  ~OrderFileDialog() override {
    std::error_code ec;
    // The overload with an error code reports a failure without throwing, as a destructor must not
    // throw.
    fs::remove_all(dir, ec);
  }

  // Runs the operation with the keys; when the keys run out at a prompt, returns the status
  // row as it stood there.
  template <class Op>
  std::string Run(Op op, std::string_view keys) {
    hm.keys.type(keys);
    try {
      // When the keys run out, the exception leaves the operation at its prompt. What it had
      // already changed in s stays changed, and tests look at it there.
      op(s);
    } catch (const plat::KeyScriptExhausted&) {
      return StatusRow();
    }
    EXPECT_EQ(hm.keys.left(), 0u) << "keys left over";
    return "";
  }
  // Rows count from 0, so 24 is the last of the 25.
  std::string StatusRow() const { return hm.machine.screen.rowTrimmed(24); }
  std::string RowAbove() const { return hm.machine.screen.rowTrimmed(23); }

  // Binary mode keeps CR LF as it stands in the file. A file that cannot be opened gives an empty
  // string.
  std::string Slurp(const std::string& name) const {
    std::ifstream f(dir + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  void Put(const std::string& name, const std::string& text) const {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // The order in which a directory is walked is unspecified; sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string dir;
  // Before s, which is built from hm.machine and must be destroyed first.
  plat::HeadlessMachine hm;
  FieldPrg s{hm.machine};
};

TEST_F(OrderFileDialog, WriteAsksFirstAndNoWritesNothing) {
  EXPECT_EQ(Run(WriteOrderFile, ""), "Save orderdata on disk?  (Y/N)");
  EXPECT_EQ(Run(WriteOrderFile, "XN"), "");  // a key other than Y or N asks again
  EXPECT_TRUE(Files().empty());
}

TEST_F(OrderFileDialog, WriteShowsTheNameFieldAndWritesTheFileWithCrLf) {
  EXPECT_EQ(Run(WriteOrderFile, "y"), "Write:  Name? (without .dta)");
  s.order.CNU = "4711";
  // Replaces the eight blanks of the start by an empty name.
  s.FileName = "";
  EXPECT_EQ(Run(WriteOrderFile, "yorder1\r"), "");
  // Typed letters are stored in upper case, and the file gets the same name.
  EXPECT_EQ(s.FileName, "ORDER1");
  EXPECT_EQ(Files(), std::vector<std::string>{"ORDER1.DTA"});
  EXPECT_EQ(Slurp("ORDER1.DTA"), OrderFileText(s.order, "ORDER1"));
  // The line breaks on both sides show that the entry fills a whole line.
  EXPECT_NE(Slurp("ORDER1.DTA").find("\r\nCNU=4711\r\n"), std::string::npos);
  EXPECT_EQ(StatusRow(), "");
}

TEST_F(OrderFileDialog, WriteWithTheDefaultName) {
  // For an empty name the field offers "Temp". Return takes it as it stands, so it keeps its small
  // letters, unlike a typed name.
  s.FileName = "";
  Run(WriteOrderFile, "Y\r");
  EXPECT_EQ(s.FileName, "Temp");
  EXPECT_EQ(Files(), std::vector<std::string>{"Temp.DTA"});
}

TEST_F(OrderFileDialog, WriteWithAnEmptyNameWritesNothing) {
  // The start-up name is eight blanks; accepted as it stands it comes back empty.
  EXPECT_EQ(Run(WriteOrderFile, "Y\r"), "");
  EXPECT_TRUE(s.FileName.empty());
  EXPECT_TRUE(Files().empty());
}

TEST_F(OrderFileDialog, EscOnTheBlankNameOfTheStartWritesAndReadsNothing) {
  // Esc keeps the eight blanks of the start: they name no file. The writer writes nothing, and
  // the reader keeps the order in memory (no defaults, no read error) and still offers the
  // calculation.
  s.order.CNU = "4711";
  EXPECT_EQ(Run(WriteOrderFile, "Y\x1b"), "");
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(Run(ReadOrderFile, "\x1b"), "Calculate prom?  (Y/N)");
  EXPECT_EQ(s.order.CNU, "4711");
  // Esc leaves the old value alone, whereas Return on the same blanks stores an empty name.
  EXPECT_EQ(s.FileName, "        ");
  EXPECT_TRUE(Files().empty());
}

TEST_F(OrderFileDialog, WriteReplacesAFileOfTheSameNameInAnotherCase) {
  Put("abc.dta", "old");
  s.FileName = "ABC";
  Run(WriteOrderFile, "Y\r");
  EXPECT_EQ(Files(), std::vector<std::string>{"abc.dta"});
  // The file keeps its own name on disk, while the order name written inside it comes from
  // FileName.
  EXPECT_EQ(Slurp("abc.dta"), OrderFileText(s.order, "ABC"));
}

TEST_F(OrderFileDialog, FailedWriteSaysSoAndLeavesWhatWasThere) {
  // A folder in the way of the file: the new text cannot take its place.
  fs::create_directory(dir + "/ABC.DTA");
  Put("ABC.DTA/keep", "x");
  s.FileName = "ABC";
  EXPECT_EQ(Run(WriteOrderFile, "Y\r"), "< unable to write orderdata to disk >");
  EXPECT_EQ(Slurp("ABC.DTA/keep"), "x");
  EXPECT_EQ(Files(), std::vector<std::string>{"ABC.DTA"});  // no temporary left behind

  // A second cause with the same message: here the folder itself does not exist.
  s.DataPath = dir + "/missing";
  EXPECT_EQ(Run(WriteOrderFile, "Y\r"), "< unable to write orderdata to disk >");
  EXPECT_EQ(Run(WriteOrderFile, "Y\r "), "");  // any key goes on
}

TEST_F(OrderFileDialog, ReadFindsTheFileWhateverItsCaseAndTakesItsOrderName) {
  OrderRecord o;
  o.CNU = "77";
  o.CBT = "3";
  // The file is called bern but names its order BERN01. FileName takes the inner name, so a later
  // write would offer BERN01.
  Put("bern.dta", OrderFileText(o, "BERN01"));
  // Cleared first, so that the true found below must come from the read.
  s.OrderPresent = false;
  EXPECT_EQ(Run(ReadOrderFile, ""), "File to be read?  (without .dta)");
  s.FileName = "";
  EXPECT_EQ(Run(ReadOrderFile, "BERN\r"), "Calculate prom?  (Y/N)");
  EXPECT_EQ(s.order.CNU, "77");
  EXPECT_EQ(s.order.CbType, 3);
  EXPECT_EQ(s.FileName, "BERN01");
  EXPECT_TRUE(s.OrderPresent);
}

TEST_F(OrderFileDialog, YesAfterReadingComputesTheImageFromTheOrderRead) {
  OrderRecord o;
  o.Channel(1).CHF = "1";
  o.Channel(1).TXF = o.Channel(1).RXF = 150.0125 + FrequencyOffset;
  o.CB = "6402";
  o.CBT = "5";
  Put("CALC.DTA", OrderFileText(o, "CALC"));
  s.FileName = "CALC";
  EXPECT_EQ(Run(ReadOrderFile, "\rY"), "");
  EXPECT_EQ(s.order.CbType, 5);
  // Reading resets the image to blank, so a difference from PromImage{} shows that the calculation
  // filled it.
  EXPECT_NE(s.prom, PromImage{});
  EXPECT_TRUE(s.OrderPresent);
}

TEST_F(OrderFileDialog, ReadStartsFromTheDefaults) {
  Put("X.DTA", "CNU=12\r\n");
  // These values do not occur in the file and must fall back to the defaults instead of surviving
  // the read.
  s.order.TYP = "RZN6772S25CxL";
  s.order.Sps[3].SPS = "Y";
  s.prom.bytes[5] = 0;
  s.FileName = "X";
  Run(ReadOrderFile, "\rN");
  OrderRecord expected;
  expected.CNU = "12";
  EXPECT_EQ(s.order, expected);
  // The image is blanked as well, since it no longer belongs to the order in memory.
  EXPECT_EQ(s.prom.bytes[5], 0xFF);
  EXPECT_EQ(s.FileName, "X");  // the file names no order
  EXPECT_EQ(StatusRow(), "");
}

TEST_F(OrderFileDialog, ReadOfAMissingFileKeepsTheDefaultsAndOffersNoCalculation) {
  s.order.CNU = "99";
  s.FileName = "NONE";
  EXPECT_EQ(Run(ReadOrderFile, "\r"), "- disk read error -");
  // The defaults are set before the file is opened: a missing file costs the order in memory,
  // while an empty name leaves it untouched.
  EXPECT_EQ(s.order.CNU, "0001");
  EXPECT_TRUE(s.OrderPresent);
  EXPECT_EQ(Run(ReadOrderFile, "\r "), "");  // any key ends it: no question follows
}

TEST_F(OrderFileDialog, ReadWithAnEmptyNameLeavesTheOrderAndStillOffersTheCalculation) {
  s.order.CNU = "99";
  EXPECT_EQ(Run(ReadOrderFile, "\r"), "Calculate prom?  (Y/N)");
  EXPECT_EQ(s.order.CNU, "99");
  EXPECT_FALSE(s.OrderPresent);
  // Puts the blanks of the start back for the second run. There x is neither Y nor N, so the
  // question comes again and takes the N.
  s.FileName = "        ";
  EXPECT_EQ(Run(ReadOrderFile, "\rxN"), "");
}

TEST_F(OrderFileDialog, ReadErrorAfterOpeningIsReportedAndTheOrderKeepsWhatWasRead) {
  // Our own memory opens as a regular file, and reading it from offset 0 fails.
  fs::create_symlink("/proc/self/mem", dir + "/BAD.DTA");
  s.FileName = "BAD";
  EXPECT_EQ(Run(ReadOrderFile, "\r"), "- disk read error: the order holds what was read -");
  // Unlike a missing file, a partly read one still leads to the calculation question.
  EXPECT_EQ(Run(ReadOrderFile, "\r "), "Calculate prom?  (Y/N)");
}

TEST_F(OrderFileDialog, DiskErrorsNameTheFileAndTheReasonOnTheRowAboveUntilTheKey) {
  fs::create_directory(dir + "/FOLDER.DTA");
  fs::create_symlink("/proc/self/mem", dir + "/BAD.DTA");
  // The keys stop at the error message; after holds what is needed to finish from there. It is a
  // single blank, except for BAD, where the calculation question follows and takes the N.
  const struct {
    void (*op)(FieldPrg&);
    std::string path, name, keys, status, detail, after;
  } cases[] = {
      {ReadOrderFile, dir, "NONE", "\r", "- disk read error -", "/NONE.DTA: No such file or directory", " "},
      {ReadOrderFile, dir + "/gone", "A", "\r", "- disk read error -", "/gone/A.DTA: No such file or directory", " "},
      {ReadOrderFile, dir, "FOLDER", "\r", "- disk read error -", "/FOLDER.DTA: it is a folder", " "},
      {ReadOrderFile, dir, "BAD", "\r", "- disk read error: the order holds what was read -",
       "/BAD.DTA: Input/output error", " N"},
      {WriteOrderFile, dir, "FOLDER", "Y\r", "< unable to write orderdata to disk >", "/FOLDER.DTA: it is a folder",
       " "},
      {WriteOrderFile, dir + "/gone", "A", "Y\r", "< unable to write orderdata to disk >",
       "/gone/A.DTA: No such file or directory", " "},
  };
  for (const auto& c : cases) {
    s.DataPath = c.path;
    s.FileName = c.name;
    // Wipes what the previous case left, so that a stale row cannot pass for the expected one.
    hm.machine.screen.clear();
    EXPECT_EQ(Run(c.op, c.keys), c.status) << c.name;
    // Run() has stopped at the message, so the reason is still standing there, with the full path
    // in front.
    EXPECT_EQ(RowAbove(), dir + c.detail);
    Run(c.op, c.keys + c.after);  // any key (and "no" to the calculation question)
    EXPECT_EQ(RowAbove(), "") << "the row above is given back";
  }
}

TEST_F(OrderFileDialog, WrittenFileReadsBackIntoTheSameOrder) {
  s.order.Channel(1).CHF = "1";
  s.order.Channel(1).TXF = 450.125 + FrequencyOffset;
  s.order.Channel(1).RXF = 460.125 + FrequencyOffset;
  s.order.Sps[0].Tel[Tg::ENC].Dig[0] = "1";
  // Commas and blanks inside a value must survive the text format.
  s.order.Txt = "a, b, c";
  const OrderRecord written = s.order;
  s.FileName = "RT";
  Run(WriteOrderFile, "Y\r");
  // Emptied before reading, so that the equality below can come only from the file.
  s.order = OrderRecord{};
  Run(ReadOrderFile, "\rN");
  EXPECT_EQ(s.order, written);
}

}  // namespace
}  // namespace fp
