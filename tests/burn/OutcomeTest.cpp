// What a technician sees: the port tried before the procedure, every refusal of the port with
// its reason, outcomes wrapped into their rows, a short image told as short, the keys and the
// time left of a wait.
#include <gtest/gtest.h>

#include "tests/burn/RunRig.h"

namespace {

using burn::keycode::F7;
using burntest::Image;
using burntest::Rig;

// The fixture is itself a Rig, so a test sets cfg, faults and con directly. Tests that loop over
// cases build a new Rig for each one instead, because the count of keys read, the kept screens and
// the radio's list of received frames would otherwise carry over from the case before.
struct Outcome : ::testing::Test, Rig {
  // The rows of the last screen from `row` on, each without its "NN: " and its indent.
  std::vector<std::string> rowsFrom(int row) const {
    std::vector<std::string> rows;
    std::istringstream in(lastScreen());
    for (std::string line; std::getline(in, line);) {
      const auto colon = line.find(':');
      // Only the first colon counts, so colons in the text do no harm. std::stoi skips the blank
      // in front of a one-digit row number, but it throws if a line has a colon and no number
      // before it.
      if (colon == std::string::npos || std::stoi(line.substr(0, colon)) < row) continue;
      // Drops the number, the colon and one blank. The five blanks that indent the text stay in
      // the row, and the wrapping test below relies on them.
      rows.push_back(line.substr(colon + 2));
    }
    return rows;
  }
};

// The shown text already names the port, so a reason that starts with "/dev/ttyUSB0: " loses that
// prefix, while "/dev/ttyUSB0 has no modem lines" has no colon there and stays whole. The outcome
// adds the full stop and the two closing sentences.
TEST_F(Outcome, ARefusedPortStopsTheRunBeforeTheProcedureWithItsReason) {
  struct Case {
    bool refuseLine;
    int refuseModemAfter;
    const char* why;
    const char* shown;
  } cases[] = {
      {true, -1, "/dev/ttyUSB0: the line was set up as 9600 8E1, the device runs 9600 8N1",
       "COM1 (/dev/ttyUSB0) cannot be used: the line was set up as 9600 8E1, the device runs 9600 8N1."},
      {false, 0, "/dev/ttyUSB0 has no modem lines (DTR, RTS, CTS, DSR)",
       "COM1 (/dev/ttyUSB0) cannot be used: /dev/ttyUSB0 has no modem lines (DTR, RTS, CTS, DSR)."},
      {true, -1, "", "COM1 (/dev/ttyUSB0) cannot be used: the serial port failed."},
  };
  for (const Case& c : cases) {
    Rig t;
    t.faults.refuseLine = c.refuseLine;
    t.faults.refuseModemAfter = c.refuseModemAfter;
    t.faults.why = c.why;
    EXPECT_EQ(t.run(t.writeImage(Image(2048))), 2) << c.why;
    EXPECT_EQ(t.con.keysRead, 1) << "only the key for the outcome: the procedure was never shown";
    // CONTROLBOX belongs to the screens of the procedure, so every kept screen is searched for it
    // and not just the last.
    for (const std::string& shown : t.con.shownBeforeClear)
      EXPECT_EQ(shown.find("CONTROLBOX"), std::string::npos) << shown;
    EXPECT_EQ(t.u.endText, std::string(c.shown) + " Nothing was written. Run burnunit --check for details.");
    EXPECT_EQ(t.lastScreen().find("No answer"), std::string::npos);
    EXPECT_TRUE(t.radio->stats().received.empty());
  }
}

TEST_F(Outcome, ATraceFileThatCannotTakeTheTraceIsToldBeforeTheProcedure) {
  ::setenv("RZN_TRACE", dir.c_str(), 1);  // a folder
  // The variable holds for the whole test process, so it is unset right after the run and before
  // the checks; otherwise later tests would run with a trace file that cannot be opened.
  const int rc = run(writeImage(Image(2048)));
  ::unsetenv("RZN_TRACE");
  // Exit code 1 and not 2: the trace file is at fault and not the port, which is why COM1 must not
  // appear in the text either.
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(con.keysRead, 1) << "only the key for the outcome";
  EXPECT_NE(u.endText.find(dir), std::string::npos) << u.endText;
  EXPECT_NE(u.endText.find("RZN_TRACE"), std::string::npos) << u.endText;
  EXPECT_EQ(u.endText.find("COM1"), std::string::npos) << u.endText;
  EXPECT_TRUE(radio->stats().received.empty());
}

TEST_F(Outcome, AModemLineRefusedDuringTheWritingEndsWithTheReason) {
  // With 0, as in the table above, the refusal comes before the procedure. 800 lets the run get
  // past the checks and the waits, so the outcome has to say what was already written.
  faults.refuseModemAfter = 800;  // well into the writing
  faults.why = "/dev/ttyUSB0: the serial line is gone (the device vanished)";
  con.key(' ');
  EXPECT_EQ(run(writeImage(Image(2048))), 2);
  EXPECT_NE(u.endText.find("COM1 (/dev/ttyUSB0) cannot be used: the serial line is gone (the device vanished). "),
            std::string::npos)
      << u.endText;
  // The number of blocks is left open, since it depends on where in the writing the refusal falls.
  EXPECT_NE(u.endText.find("blocks were written and verified before."), std::string::npos) << u.endText;
}

TEST_F(Outcome, ALongOutcomeWrapsAtBlanksInsideItsRowsAndLosesNoWord) {
  faults.refuseLine = true;
  faults.why =
      "/dev/ttyS0: permission denied; it belongs to user root and group dialout, mode crw-rw----; join the "
      "group dialout: sudo usermod -aG dialout $USER, then log in again";
  EXPECT_EQ(run(writeImage(Image(2048))), 2);
  const std::vector<std::string> rows = rowsFrom(13);
  // At least three rows of text and the row asking for a key, so the text has really been wrapped.
  ASSERT_GE(rows.size(), 4u) << lastScreen();
  EXPECT_EQ(rows.back(), "     Press any key.");
  std::string joined;
  // The last row is left out because it asks for the key and is not part of the outcome text.
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    EXPECT_LE(rows[i].size(), 80u);
    EXPECT_EQ(rows[i].rfind("     ", 0), 0u) << "every row starts in column 5: " << rows[i];
    EXPECT_NE(rows[i].back(), ' ');
    // Rows are joined with exactly one blank. A word cut in two, a blank lost or a blank doubled
    // at a break would make the result differ from endText.
    joined += (joined.empty() ? "" : " ") + rows[i].substr(5);
  }
  EXPECT_EQ(joined, u.endText) << "the rows hold the whole text, broken only at blanks";
  EXPECT_NE(joined.find("sudo usermod -aG dialout $USER, then log in again. Nothing was written."), std::string::npos);
}

// The count is the whole blocks of eight bytes plus one. For 100 bytes that is 12 + 1 = 13: 12 * 8
// = 96 = 60H, so the last byte written is 005FH and the four left over are not written. For 2052
// bytes it is 256 + 1 = 257, with 0800H to 0803H left over.
TEST_F(Outcome, AnImageShorterThanThePromSaysWhatWasWrittenAndWhatWasNot) {
  struct Case {
    std::size_t size;
    const char* text;
  } cases[] = {
      {100,
       "All 13 blocks written and verified: image bytes to 005FH are in the radio. The image holds only 100 "
       "bytes: the PROM from 0060H on was not written."},
      {2052,
       "All 257 blocks written and verified: image bytes to 07FFH are in the radio. Image bytes 0800H to "
       "0803H, less than a block, were not written."},
      {2048, "All 257 blocks written and verified: the image is in the radio."},
  };
  for (const Case& c : cases) {
    Rig t;
    t.con.key(' ');
    EXPECT_EQ(t.run(t.writeImage(Image(c.size))), 0);
    EXPECT_EQ(t.u.endText, c.text);
  }
}

TEST_F(Outcome, TheSwitchOnWaitShowsItsKeysAndTheTimeLeft) {
  // This is 10,000 seconds, far longer than the wait lasts, so F7 is what ends the run, with 51 s
  // still to go on the last screen.
  cfg.powerOnUs = 10'000'000'000ull;  // never
  con.key(' ').key(F7, 10'000);
  EXPECT_EQ(run(writeImage(Image(2048))), 5);
  const std::string s = lastScreen();
  EXPECT_NE(s.find("10:           Switch the radio on!"), std::string::npos) << s;
  EXPECT_NE(s.find("12:           Waiting for the radio 51 s more. F7 = STOP, F10 = QUIT"), std::string::npos) << s;
  EXPECT_EQ(u.endText, "Stopped by F7: nothing was written.");
}

TEST_F(Outcome, TheCodeplugWaitShowsItsKeys) {
  // The radio does switch on here, so the run gets past the first wait. No stop key is queued: the
  // wait for the codeplug has to end by itself, with exit code 2 and not 5.
  cfg.codeplugReads = {{0x00, 13}};  // the radio stops before address 1EH
  con.key(' ');
  EXPECT_EQ(run(writeImage(Image(2048))), 2);
  const std::string s = lastScreen();
  EXPECT_NE(s.find("12:           The radio reads the codeplug. F7 = STOP, F10 = QUIT"), std::string::npos) << s;
  EXPECT_EQ(u.endText, "No answer: the radio did not read the codeplug. Nothing was written. Run burnunit --check for details.");
}

TEST_F(Outcome, ALongImagePathIsCutFromTheLeftAndKeepsItsRow) {
  std::filesystem::create_directories(dir + "/service-department-north/orders-1993");
  con.key(' ');
  EXPECT_EQ(run(writeImage(Image(64), "service-department-north/orders-1993/F123.obj")), 0);
  const std::vector<std::string> rows = rowsFrom(5);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].size(), 80u) << rows[0];
  EXPECT_EQ(rows[0].rfind("     Programming and Verifying Radio. ( 64 bytes ) ...", 0), 0u) << rows[0];
  // 21 is the length of the expected ending "/orders-1993/F123.obj"; change both together. The
  // fixed words and the size at the start of the row stay whole, and only the front of the path
  // gives way to keep the row at 80.
  EXPECT_EQ(rows[0].substr(rows[0].size() - 21), "/orders-1993/F123.obj") << rows[0];
  EXPECT_EQ(rows.at(1).rfind("F123", 0), std::string::npos) << "nothing runs on into the next row";
}

// The radio holds the whole image, so the exit code stays 0 and the trace failure only adds a
// sentence. The outcome gives it a capital letter and a full stop: "the trace file" in the fault
// becomes "The trace file" in the text.
TEST_F(Outcome, ATraceThatCouldNotBeWrittenIsReportedAtTheEnd) {
  faults.traceFailure = "the trace file /dev/full (RZN_TRACE) could not be written after 12 lines (No space left "
                        "on device); the trace is incomplete";
  con.key(' ');
  EXPECT_EQ(run(writeImage(Image(2048))), 0);
  EXPECT_EQ(u.endText,
            "All 257 blocks written and verified: the image is in the radio. The trace file /dev/full (RZN_TRACE) "
            "could not be written after 12 lines (No space left on device); the trace is incomplete.");
}

}  // namespace
