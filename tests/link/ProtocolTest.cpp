// The box protocol as plain functions: write records, the read command, the header answer,
// and what a character means in a wait.
#include <gtest/gtest.h>

#include "link/BoxProtocol.h"
#include "link/Invocation.h"

namespace {

using namespace loadlink;

// Adds the escape character at run time. Written in one literal, "\x1B3C000" would go wrong,
// because a hex escape takes in every hex digit that follows it.
std::string Esc(std::string rest) { return "\x1B" + rest; }

// The image starts with 10H, 11H, 12H, and these three must not turn up in the record. The length
// byte 11H is the 13 data bytes plus 4, just as full records have 14H for 16 plus 4. Address and
// count go low byte first, so C003H is sent as 03 C0.
TEST(WriteRecord, RecordZeroCarriesThirteenBytesFromC003) {
  std::array<std::uint8_t, fp::PromSize> img{};
  for (std::size_t i = 0; i < 16; ++i) img[i] = static_cast<std::uint8_t>(0x10 + i);
  const std::string r = WriteRecord(img, 0);
  // 11H A0H 00H 00H 03H C0H 0DH 00H, then the data 13H .. 1FH
  unsigned sum = 0x11 + 0xA0 + 0x03 + 0xC0 + 0x0D;
  // The header bytes make 181H and the data 13H to 1FH add 145H. That is 2C6H, or C6H modulo 256,
  // so the check byte is 3AH.
  for (std::size_t i = 3; i < 16; ++i) sum += img[i];
  EXPECT_EQ(r, Esc("2:11A0000003C00D00") + "13141516" "1718191A" "1B1C1D1E" "1F" +
                   Hex2(static_cast<std::uint8_t>(0x100 - sum % 256)) + "\r");
  // Escape, '2' and ':' make 3, then come 16 header digits, 26 data digits, 2 check digits and the
  // CR: 48 in all.
  EXPECT_EQ(r.size(), 3u + 16 + 26 + 2 + 1);
}

// Record k starts at C000H + 16 * k, so record 127 is at C7F0H and is sent as F0 C7. The image is
// all zeros, so the check depends on the header alone: for record 127 it adds up to 27BH, and 100H
// - 7BH is 85H.
TEST(WriteRecord, RecordsByNumber) {
  std::array<std::uint8_t, fp::PromSize> img{};
  struct Case {
    int k;
    std::string start;
    std::string check;
  };
  for (const Case& c : {Case{1, "2:14A0000010C01000", "6C"},  // 14H+A0H+10H+C0H+10H = 94H
                        Case{2, "2:14A0000020C01000", "5C"},
                        Case{127, "2:14A00000F0C71000", "85"}}) {
    const std::string r = WriteRecord(img, c.k);
    EXPECT_EQ(r, Esc(c.start) + std::string(32, '0') + c.check + "\r") << c.k;
  }
}

TEST(WriteRecord, CheckMakesTheRecordSumToZero) {
  std::array<std::uint8_t, fp::PromSize> img{};
  // A pattern that changes from byte to byte, so the sum is not just that of a blank image.
  for (std::size_t i = 0; i < img.size(); ++i) img[i] = static_cast<std::uint8_t>(i * 37 + 11);
  for (int k : {0, 1, 64, 127}) {
    const std::string r = WriteRecord(img, k);
    ASSERT_EQ(r.back(), '\r');
    // Leaves out the three characters in front and the CR at the end, which are not part of the
    // sum. What remains must be whole pairs of digits.
    const std::string hex = r.substr(3, r.size() - 4);
    unsigned sum = 0;
    for (std::size_t i = 0; i < hex.size(); i += 2)
      sum += static_cast<unsigned>(HexDigit(static_cast<std::uint8_t>(hex[i])) * 16 +
                                   HexDigit(static_cast<std::uint8_t>(hex[i + 1])));
    EXPECT_EQ(sum % 256, 0u) << k;
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;
  }
}

// Each record must begin where the one before ended, which rules out both gaps and overlaps.
// Record 0 covers 3 to 15, record 1 starts at 16, and record 127 ends at 2048.
TEST(WriteRecord, EveryByteFrom0003OnIsSentOnce) {
  std::size_t next = 3;
  for (int k = 0; k < 128; ++k) {
    const RecordSpan s = RecordOf(k);
    EXPECT_EQ(s.offset, next);
    next = s.offset + s.count;
  }
  EXPECT_EQ(next, fp::PromSize);
}

TEST(ReadCommand, AddressAndCountAsFourDigitsHighFirst) {
  // The defaults ask for the 16 bytes at C000H. The count is in hex as well, so 16 is written
  // 0010.
  EXPECT_EQ(ReadCommand(), Esc("3C000\r0010\r"));
  EXPECT_EQ(ReadCommand(0xC7F0, 16), Esc("3C7F0\r0010\r"));
  EXPECT_EQ(ReadCommand(0xC3A0, 16), Esc("3C3A0\r0010\r"));
}

// The strict reader: after the first digit a stray character spoils the answer for good, where
// HeaderAnswer below would start again. An answer is 16 times two digits and a blank, 48
// characters, so the first 47 leave it pending.
TEST(BlockAnswer, ExactlySixteenPairsEachWithABlank) {
  struct Case {
    std::string answer;
    BlockAnswer::State state;
  };
  const std::string good = "11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 01 ";
  for (const Case& c : {
           Case{good, BlockAnswer::Complete},                      // nothing after the pairs is awaited
           Case{good + "\r\n>", BlockAnswer::Complete},
           Case{"\r\n>" + good, BlockAnswer::Complete},              // the end of the answer before
           Case{">" + good.substr(0, 3) + "\r" + good.substr(3), BlockAnswer::Bad},  // a line end inside
           Case{good.substr(0, 47), BlockAnswer::Pending},        // the last blank still to come
           Case{"1 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 01 ", BlockAnswer::Bad},   // a digit lost
           Case{"111 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 01 ", BlockAnswer::Bad}, // one too many
           Case{"11 22 33 44 55 66 77 88 99 aa BB CC DD EE FF 01 ", BlockAnswer::Bad},  // lower case
           Case{"Q", BlockAnswer::Bad},
       }) {
    BlockAnswer a;
    // Every character is fed, even after the answer is complete, so a line end and prompt that
    // follow must not change the state.
    for (char ch : c.answer) a.feed(static_cast<std::uint8_t>(ch));
    EXPECT_EQ(a.state(), c.state) << c.answer;
    if (c.state == BlockAnswer::Complete) {
      EXPECT_EQ(a.bytes()[0], 0x11);
      EXPECT_EQ(a.bytes()[9], 0xAA);
      EXPECT_EQ(a.bytes()[15], 0x01);
    }
  }
}

// Feeds characters until the header reports that it is full and drops the rest, as a reader does
// that stops at the last blank. done may be null when the caller wants just the bytes.
std::array<std::uint8_t, HeaderSize> Parse(const std::string& answer, bool* done = nullptr) {
  HeaderAnswer h;
  for (char ch : answer)
    if (h.feed(static_cast<std::uint8_t>(ch))) break;
  if (done) *done = h.done();
  return h.bytes();
}

TEST(HeaderAnswer, UpperCasePairsEachWithABlank) {
  bool done = false;
  const auto b = Parse("10 01 02 03 04 A5 06 07 08 09 0A 0B 0C 0D 0E FF \r\n>", &done);
  EXPECT_TRUE(done);
  EXPECT_EQ(b[0], 0x10);
  EXPECT_EQ(b[5], 0xA5);
  EXPECT_EQ(b[15], 0xFF);
}

TEST(HeaderAnswer, AnythingElseStartsTheAnswerAgain) {
  struct Case {
    std::string answer;
    bool done;
    std::uint8_t first, last;
  };
  const std::string good = "11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 01 ";
  // In the fourth case 'a' starts the answer again, and the blank after it stores an empty value,
  // 00H, as byte 0. The good answer then fills bytes 1 to 15 with 11H to FFH, and its last pair,
  // 01, is no longer needed. In the last case the 'f' throws away fifteen good pairs and too
  // little follows to fill the header.
  for (const Case& c : {
           Case{"\r\n" + good, true, 0x11, 0x01},                     // a line end before the answer
           Case{"5a" + good, true, 0x11, 0x01},                       // a lower-case digit: from the start again
           Case{"00 00 00 0a" + good, true, 0x11, 0x01},
           Case{"5a " + good, true, 0x00, 0xFF},                      // the blank after it stores the empty value
           Case{good.substr(0, 30) + "\r" + good, true, 0x11, 0x01},  // a CR in the middle
           Case{"11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 0f ", false, 0, 0},  // never completes
       }) {
    bool done = false;
    const auto b = Parse(c.answer, &done);
    EXPECT_EQ(done, c.done) << c.answer;
    // The bytes have no expected value while the header is unfinished, so they are compared for
    // finished ones alone.
    if (c.done) {
      EXPECT_EQ(b[0], c.first) << c.answer;
      EXPECT_EQ(b[15], c.last) << c.answer;
    }
  }
}

TEST(WaitChar, WhatACharacterEnds) {
  struct Case {
    std::uint8_t ch, expected;
    bool strict;
    WaitEnd end;
  };
  // The expected character wins over any other meaning: an awaited '?' or 'Q' is simply got.
  // Otherwise 'Q' and 07H fail a strict wait and are passed over in a loose one. A '?' in place of
  // the prompt '>' is a question in both kinds, but means nothing while another character, such as
  // '2', is awaited.
  for (const Case& c : {Case{'>', '>', true, WaitEnd::GotIt}, Case{'?', '?', true, WaitEnd::GotIt},
                        Case{'Q', '>', true, WaitEnd::Failed}, Case{0x07, '>', true, WaitEnd::Failed},
                        Case{'Q', '?', false, WaitEnd::None}, Case{0x07, '>', false, WaitEnd::None},
                        Case{'?', '>', true, WaitEnd::Question}, Case{'?', '>', false, WaitEnd::Question},
                        Case{'?', '2', true, WaitEnd::None}, Case{'x', '>', true, WaitEnd::None},
                        Case{'Q', 'Q', true, WaitEnd::GotIt}}) {
    // The casts make the values print as numbers, since a uint8_t would be printed as a character.
    EXPECT_EQ(OnWaitChar(c.ch, c.expected, c.strict), c.end) << int(c.ch) << " " << int(c.expected);
  }
}

TEST(LineParams, PontoIIAndIII) {
  using fp::xfer::PontoModel;
  // This is the value that pontosim's report lists under lineParams for the box's model, such as
  // "AB" for PONTO III.
  EXPECT_EQ(fp::xfer::LineOf(PontoModel::PontoII), 0xA7);   // 2400 8N2
  EXPECT_EQ(fp::xfer::LineOf(PontoModel::PontoIII), 0xAB);  // 2400 8O1
  EXPECT_EQ(fp::xfer::NameOf(PontoModel::PontoIII), "PONTO III");
  EXPECT_EQ(fp::xfer::PontoModelOf("II"), PontoModel::PontoII);
  EXPECT_EQ(fp::xfer::PontoModelOf("IV"), std::nullopt);
}

}  // namespace

namespace {

TEST(Invocation, TheFormsOfTheCommandLine) {
  using loadlink::Invocation;
  using loadlink::Mode;
  struct Case {
    std::vector<std::string> args;
    Invocation::Kind kind;
    Mode mode;
    std::string image, readFile;
    // Has a default so that the rows without the option can leave it out.
    bool otherRadio = false;
  };
  // Every Bad row expects Write and TEMP.OBJ: a rejected command line must leave the defaults
  // untouched, with nothing half filled in. A surplus name is ignored after a plain image but is
  // an error after --backup. --compare counts only along with --read, and its file goes into
  // image. --other-radio may stand before or after the names, but not with --read.
  for (const Case& c : {
           Case{{}, Invocation::Run, Mode::Write, "TEMP.OBJ", ""},
           Case{{"F123.obj", "ignored"}, Invocation::Run, Mode::Write, "F123.obj", ""},
           Case{{"-data/F123.obj"}, Invocation::Run, Mode::Write, "-data/F123.obj", ""},  // a data path with "-"
           Case{{"--read", "R.obj"}, Invocation::Run, Mode::Read, "", "R.obj"},
           Case{{"--backup", "B.obj", "I.obj"}, Invocation::Run, Mode::Backup, "I.obj", "B.obj"},
           Case{{"--read"}, Invocation::Bad, Mode::Write, "TEMP.OBJ", ""},
           Case{{"--backup", "B.obj", "I.obj", "X"}, Invocation::Bad, Mode::Write, "TEMP.OBJ", ""},
           Case{{"--ports"}, Invocation::Ports, Mode::Write, "TEMP.OBJ", ""},
           Case{{"--nonsense"}, Invocation::Bad, Mode::Write, "TEMP.OBJ", ""},
           Case{{"--read", "R.obj", "--compare", "I.obj"}, Invocation::Run, Mode::Read, "I.obj", "R.obj"},
           Case{{"--compare", "I.obj"}, Invocation::Bad, Mode::Write, "TEMP.OBJ", ""},
           Case{{"--verify", "I.obj"}, Invocation::Run, Mode::Verify, "I.obj", ""},
           Case{{"--verify"}, Invocation::Bad, Mode::Write, "TEMP.OBJ", ""},
           Case{{"--verify", "--other-radio"}, Invocation::Bad, Mode::Write, "TEMP.OBJ", ""},
           Case{{"--other-radio", "F.obj"}, Invocation::Run, Mode::Write, "F.obj", "", true},
           Case{{"F.obj", "--other-radio"}, Invocation::Run, Mode::Write, "F.obj", "", true},
           Case{{"--backup", "B.obj", "I.obj", "--other-radio"}, Invocation::Run, Mode::Backup, "I.obj", "B.obj", true},
           Case{{"--read", "R.obj", "--other-radio"}, Invocation::Bad, Mode::Write, "TEMP.OBJ", ""},
           Case{{"--read", "R.obj", "--verify", "I.obj"}, Invocation::Bad, Mode::Write, "TEMP.OBJ", ""},
           Case{{"F.obj", "--verify", "I.obj"}, Invocation::Bad, Mode::Write, "TEMP.OBJ", ""},
       }) {
    // The first element is the program's name, as in main's argv, and is not taken for an image.
    std::vector<std::string> argv{"loadlink"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const Invocation inv = loadlink::ParseInvocation(argv);
    const std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(inv.kind, c.kind) << what;
    EXPECT_EQ(inv.mode, c.mode) << what;
    EXPECT_EQ(inv.image, c.image) << what;
    EXPECT_EQ(inv.readFile, c.readFile) << what;
    EXPECT_EQ(inv.otherRadio, c.otherRadio) << what;
  }
}

}  // namespace
