/*
 * Drives fp::Listings on a headless machine and checks the printed lines, the screen rows and the
 * number of pauses. A key script picks the target (P or S) and the listing (O or P), answers the
 * pauses and leaves with M. Printing goes through s.openPrinter, which hands out a CapturePrinter
 * that writes into the fixture's vector, so the lines outlive the printer and pile up over several
 * runs. An extra pause runs the script dry and throws; a missing one leaves keys over, which run()
 * reports. The port tests at the end need no listing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "order/FieldPrg.h"
#include "order/Listings.h"
#include "order/PortSettings.h"

namespace {

// Keeps the printed lines; can be told to fail.
struct CapturePrinter : plat::Printer {
  // Not owned: it points at the fixture's vector, which must live longer than the printer.
  std::vector<std::string>* lines;
  bool failOnFinish = false;
  std::string message = "lp: No default destination.";
  explicit CapturePrinter(std::vector<std::string>* l) : lines(l) {}
  bool line(std::string_view t) override {
    lines->emplace_back(t);
    return true;
  }
  // Lines are accepted even when the printer is told to fail; the failure shows only here, after
  // the whole listing was sent.
  bool finish() override { return !failOnFinish; }
  std::string error() const override { return message; }
};

struct ListingFixture : ::testing::Test {
  // Must stand before s, which is built from hm.machine; members are initialised in this order and
  // destroyed in reverse.
  plat::HeadlessMachine hm;
  fp::FieldPrg s{hm.machine};
  std::vector<std::string> printed;
  int printerOpens = 0;
  bool failPrinter = false;
  std::string printerMessage = "lp: No default destination.";

  void SetUp() override {
    // A fixed date, so that the expected "Date :" line does not depend on the day of the run.
    s.prod.TodayYear = 1989;
    s.prod.TodayMonth = 3;
    s.prod.TodayDay = 7;
    // The lambda reads failPrinter and printerMessage at each opening, so a test can change them
    // between two listings.
    s.openPrinter = [this] {
      ++printerOpens;
      auto p = std::make_unique<CapturePrinter>(&printed);
      p->failOnFinish = failPrinter;
      p->message = printerMessage;
      return p;
    };
  }
  void run(std::string_view keys) {
    hm.keys.type(keys);
    fp::Listings(s);
    EXPECT_EQ(hm.keys.left(), 0u) << "keys left over: the listing paused fewer times than expected";
  }
  // Fills channels 1 to n and ends the table by giving the next one CHF "N".
  void addChannels(int n) {
    for (int no = 1; no <= n; ++no) {
      auto& c = s.order.Channel(no);
      c.CHF = std::to_string(no);
      c.TNo = no;
      // The stored value carries FrequencyOffset, the listed one does not: channel 2 holds 150.025
      // plus the offset and prints as 150.025000.
      c.TXF = 150.0 + no * 0.0125 + fp::FrequencyOffset;
      c.RXF = 155.5 + fp::FrequencyOffset;
      c.CGE = "A";
      c.CGD = "123.0";
      c.POW = no % 2 == 1;
      c.SPS = 1;
      c.CgeMark = "A";
      c.CgdMark = no == 1 ? "7" : "F";
    }
    // A full table has no channel after the last one, so the end mark is left out there.
    if (n < fp::ChannelCount) s.order.Channel(n + 1).CHF = "N";
  }
};

// Comparing the whole vector also catches a line too many, one too few or a changed order. No
// channel is in use, so the dashes are followed directly by the closing line.
TEST_F(ListingFixture, DefaultOrderOnThePrinterLineForLine) {
  run("PO" "M");
  const std::vector<std::string> expected = {
      "*** Listing of Orderdata ***",
      "",
      "Date : 1989 / 3 / 7",
      "",
      "",
      "TYP:RZN6112S25CxL  OPT: A0 B0 C0 EF G0 H0  6001  F-Nr:F9116M000001",
      "CNU:0001  IOL:1  ODA:1 ,TIO:N  CDI:2  GTE:N  CGG:N   RPL:N",
      "MIV:0  MAV:8  DEV:N  GCV:P  ACA:6 ,ALT:1.0  AFB:Y",
      "",
      " ",
      "Chf TNo TX-Frequen. RX-Frequen. CGEfrq CGDfrq Pow Plg SPS CGE/CGD",
      std::string(65, '-'),
      " ",
      "*** SPS=0 ***",
      "ADI:0  SDI:0",
      "PRI:N ,BDT:N ,MAT:Y ,MAC:Y",
      "PTA:0 ,PLG:N   TKA:0 ,PLG:N   SKA:0 ,PLG:N   CCT:N",
      "TON:N ,PRE:S ,DUR:S ,BAS:N ,PAU:3 ,DTM:N",
      "GRP:N ,POS:N ,BDT:3",
      "ENC:= N", "SNC:= N", "TNC:= N", "TOF:= N", "TOE:= N",
      " ,IDT:N",
      "AC1:= N", "AC2:= N", "AC3:= N",
      "ACT:0.15",
      "HUT:= N", "BYE:= N", "DTM:= N", "STF:= N", "TTF:= N", "FTF:= N",
      " ",
      "DEC:= N", "PDE:= N",
      " ,SIL:N",
      "CLD:= N", "ADE:= N",
      " ,REP:0 ,RTI:1.0 ,ACE:N",
      "SDE:= N", "TDE:= N", "FDE:= N",
      " ",
  };
  EXPECT_EQ(printed, expected);
  // M at the menu ends with '@'; M at a pause of the listing leaves 'M' instead.
  EXPECT_EQ(s.in.AnswerKey, '@');
}

TEST_F(ListingFixture, OnTheScreenTheDefaultOrderPausesFiveTimesAndShowsNoDate) {
  // general part, channel table, personality header, after FTF, end
  run("SO" "     " "M");
  // Just the rows still standing after the last pause are searched, not those of the earlier
  // pages.
  for (int r = 0; r < 25; ++r) EXPECT_EQ(s.in.screen().rowText(r).find("Date :"), std::string::npos);
  EXPECT_EQ(printerOpens, 0);
}

TEST_F(ListingFixture, ChannelLinesColumnsAndMarks) {
  addChannels(2);
  run("PO" "M");
  auto at = std::find(printed.begin(), printed.end(), std::string(65, '-'));
  ASSERT_NE(at, printed.end());
  // Odd channels have POW set and print Y, even ones N. The last mark is a digit here and a letter
  // on the next line, so both kinds of hex digit are covered.
  EXPECT_EQ(*(at + 1), "1    1  150.012500  155.500000  A      123.0  Y   N   1   A   7");
  EXPECT_EQ(*(at + 2), "2    2  150.025000  155.500000  A      123.0  N   N   1   A   F");
  EXPECT_EQ(*(at + 3), " ");
}

TEST_F(ListingFixture, MarksOnlyWhenBothAreHexDigits) {
  addChannels(1);
  s.order.Channel(1).CgdMark = " ";
  run("PO" "M");
  auto at = std::find(printed.begin(), printed.end(), std::string(65, '-'));
  // CgeMark still holds "A", but the blank partner suppresses both marks and the slash; the line
  // ends with the blanks after the SPS column.
  EXPECT_EQ(*(at + 1), "1    1  150.012500  155.500000  A      123.0  Y   N   1   ");
}

// The 99 channels make five full groups of 18 and a rest of 9, so the table adds five pauses to
// the five of a default order: ten blanks in the script.
TEST_F(ListingFixture, ScreenPausesAfterEvery18thChannelAndAllNinetyNineEndWithAnEmptyLine) {
  addChannels(99);
  // general, 18 36 54 72 90, table end, personality header, FTF, end
  run("SO" "          " "M");
  printed.clear();
  run("PO" "M");
  auto at = std::find(printed.begin(), printed.end(), std::string(65, '-'));
  ASSERT_NE(at, printed.end());
  // The lines at + 1 to at + 99 are the channels. A table ended by an unused channel goes straight
  // to the " " line, without this empty one.
  EXPECT_EQ(*(at + 100), "");
  EXPECT_EQ(*(at + 101), " ");
}

TEST_F(ListingFixture, MenuAtAPauseEndsTheWholeListing) {
  // No key follows the M: had the listing gone on to another pause, the script would have run out
  // and thrown.
  run("SO" "M");
  EXPECT_EQ(s.in.AnswerKey, 'M');
}

TEST_F(ListingFixture, TelegramWithDigitsAndAFollowOn) {
  auto& enc = s.order.Sps[0].Tel[fp::Tg::ENC];
  enc.Dig[0] = "1";
  enc.Dig[1] = "2";
  enc.Dig[2] = "3";
  enc.Fol1 = "STF";
  enc.Pre1 = "1000";
  run("PO" "M");
  // Behind "ENC:=" stand 64 characters, four for each digit: "1   2   3" takes 9 of them and 55
  // blanks fill the rest.
  auto at = std::find(printed.begin(), printed.end(), "ENC:=1   2   3" + std::string(55, ' '));
  ASSERT_NE(at, printed.end());
  // The follow-on gets its own line. Dur1 was not set by the test, so its S is the default.
  EXPECT_EQ(*(at + 1), " ,Fol1=STF  ,Pre1=1000  ,Dur1=S");
  EXPECT_EQ(*(at + 2), "SNC:= N");
}

TEST_F(ListingFixture, PromListingSkipsUnusedBlocksAndDumpsAlignedRows) {
  // Each byte holds the low half of its own address, so a dumped row shows where it was taken
  // from.
  for (std::size_t i = 0; i < fp::PromSize; ++i) s.prom.bytes[i] = static_cast<std::uint8_t>(i);
  // FF in the first byte is enough to have the block at 0200H passed over, although the bytes
  // behind it hold other values. The distance of 20 lines from Channels to Synthesizer below
  // leaves no room for it.
  s.prom.bytes[0x200] = 0xFF;
  run("PP" "M");
  EXPECT_EQ(printed[0], "*** Promdata ***");
  auto kb = std::find(printed.begin(), printed.end(), "Keyboard:    0040H");
  ASSERT_NE(kb, printed.end());
  EXPECT_EQ(*(kb + 1), "40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F ");
  // Six rows of 16 bytes run from 0040H to 009FH, so the sixth starts with 90.
  EXPECT_EQ(*(kb + 6), "90 91 92 93 94 95 96 97 98 99 9A 9B 9C 9D 9E 9F ");
  EXPECT_EQ(*(kb + 7), "");
  auto ch = std::find(printed.begin(), printed.end(), "Channels     0100H");
  auto syn = std::find(printed.begin(), printed.end(), "Synthesizer  02A0H");
  ASSERT_NE(syn, printed.end());
  EXPECT_EQ(syn - ch, 1 + 16 + 2 + 1);  // title, 16 rows, two empty lines, the pause line
  // 0300H and 0400H are used here: dumped under an empty title
  EXPECT_NE(std::find(printed.begin(), printed.end(), "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F "),
            printed.end());
}

TEST_F(ListingFixture, SamePortsWarnBeforePrinting) {
  s.PrinterPort = s.CodeplugPort;
  // The x answers the warning, after which the menu still takes P for the listing and M to leave.
  run("P" "x" "PM");
  EXPECT_FALSE(printed.empty());
}

TEST_F(ListingFixture, APrinterThatFailsSaysSoAndWaitsForAKey) {
  failPrinter = true;
  // The x is taken by the failure message. The menu then goes on as after a good print and needs
  // its own M.
  run("PO" "x" "M");
  EXPECT_EQ(s.in.AnswerKey, '@');
}

TEST_F(ListingFixture, APrinterFailureAsksForAKeyAndALongMessageTakesTheRowAbove) {
  failPrinter = true;
  const std::string longMessage = "cannot write to /dev/usb/lp0: " + std::string(60, 'x');
  const struct {
    // The short text fits into the status row together with the request for a key. The long one
    // has 90 characters; with "printer: " before it that makes 99, cut to the 80 of a row.
    std::string message, status, above;
  } cases[] = {
      {"lp: No default destination.", "- printer: lp: No default destination. - press a key", ""},
      {longMessage, "- printer failed - press a key", ("printer: " + longMessage).substr(0, 80)},
  };
  for (const auto& c : cases) {
    printerMessage = c.message;
    // No key is given for the message, so the listing throws while both rows are still on the
    // screen to be read.
    hm.keys.type("PO");
    EXPECT_THROW(fp::Listings(s), plat::KeyScriptExhausted);
    EXPECT_EQ(s.in.screen().rowTrimmed(24), c.status);
    EXPECT_EQ(s.in.screen().rowTrimmed(23), c.above);
  }
}

}  // namespace

namespace {

// Numbers are read as hexadecimal with or without H or 0x, and LPT names in either case. "12" is a
// valid number but is refused because it is not one of the known addresses.
TEST(PortSettings, AddressesAndNames) {
  EXPECT_EQ(fp::ParsePort("378"), 0x378);
  EXPECT_EQ(fp::ParsePort("3bcH"), 0x3BC);
  EXPECT_EQ(fp::ParsePort("0x278"), 0x278);
  EXPECT_EQ(fp::ParsePort("lpt2"), 0x278);
  EXPECT_EQ(fp::ParsePort(""), std::nullopt);
  EXPECT_EQ(fp::ParsePort("printer"), std::nullopt);
  EXPECT_EQ(fp::ParsePort("12345"), std::nullopt);
  EXPECT_EQ(fp::ParsePort("LPT9"), std::nullopt);
  EXPECT_EQ(fp::ParsePort("12"), std::nullopt) << "a port the package does not know";
}

TEST(PortSettings, ASettingThatNamesNoPortIsReportedAndTheDefaultKept) {
  plat::HeadlessMachine hm;
  fp::FieldPrg s{hm.machine};
  ::setenv("RZN_PRINTER_PORT", "LPT9", 1);
  ::setenv("RZN_PLUG_PORT", "lpt3", 1);
  // The environment belongs to the whole process, so the variables are removed right after this
  // call, before they can reach another test.
  const auto notes = fp::ReadPortSettings(s);
  ::unsetenv("RZN_PRINTER_PORT");
  ::unsetenv("RZN_PLUG_PORT");
  // The usable lpt3 is taken over without a note; just the refused setting is reported.
  EXPECT_EQ(notes, std::vector<std::string>{"RZN_PRINTER_PORT=LPT9 names no port; 378 (LPT1) is used - press a key"});
  EXPECT_EQ(s.PrinterPort, 0x378);
  EXPECT_EQ(s.CodeplugPort, 0x3BC);
}

}  // namespace
