// promtool decode and calc --setup-from as a technician runs them: the real binary on files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testkit/OrderMix.h"
#include "testkit/ProgramRun.h"
#include "orderdata/OrderFile.h"

namespace fs = std::filesystem;

namespace {

struct DecodeCommand : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("rzn-decode-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string read(const std::string& name) {
    std::ifstream f(dir / name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  rzntest::Result promtool(const std::vector<std::string>& args) {
    return rzntest::RunProgram("promtool", dir.string(), args, {});
  }
  // An image of a varied order with its own setup values and the alternative crystal.
  void MakeImage() {
    std::ofstream(dir / "F1.DTA", std::ios::binary) << fp::OrderFileText(bench::MakeOrder(30, 3, 77), "F1");
    ASSERT_EQ(promtool({"calc", "F1.DTA", "-o", "F1.OBJ", "--year", "94", "--week", "33", "--text",
                        "bench 4, shop 12", "--crystal", "alt"}).code, 0);
  }
};

TEST_F(DecodeCommand, AnImageBackToAnOrderThatComputesItAgain) {
  MakeImage();
  const auto d = promtool({"decode", "F1.OBJ", "-o", "BACK.DTA"});
  EXPECT_EQ(d.code, 0) << d.err;
  EXPECT_NE(d.err.find("production year 94, week 33, PROM text line \"bench 4, shop 12\""), std::string::npos) << d.err;
  EXPECT_NE(d.err.find("not in the image: comment lines"), std::string::npos) << d.err;
  EXPECT_NE(read("BACK.DTA").find("Ord=BACK\r\n"), std::string::npos);

  const auto c = promtool({"calc", "BACK.DTA", "--setup-from", "F1.OBJ", "-o", "AGAIN.OBJ"});
  EXPECT_EQ(c.code, 0) << c.err;
  EXPECT_EQ(read("AGAIN.OBJ"), read("F1.OBJ"));
}

TEST_F(DecodeCommand, ADamagedImageNamesTheRangeAndEndsWith2) {
  MakeImage();
  std::string bytes = read("F1.OBJ");
  bytes[0x07C3] = 'X';  // in the manufacture code
  std::ofstream(dir / "BAD.OBJ", std::ios::binary) << bytes;
  const auto d = promtool({"decode", "BAD.OBJ"});
  EXPECT_EQ(d.code, 2);
  EXPECT_NE(d.err.find("Manufact+0003H"), std::string::npos) << d.err;
  EXPECT_TRUE(fs::exists(dir / "BAD.DTA"));
}

TEST_F(DecodeCommand, TheDecodedListingShowsTheMeaningUnderTheBytes) {
  MakeImage();
  const auto plain = promtool({"list", "image", "F1.OBJ"});
  const auto l = promtool({"list", "image", "F1.OBJ", "--decoded"});
  EXPECT_EQ(l.code, 0) << l.err;
  // Every line of the plain listing, in its order, and the notes between them.
  std::size_t at = 0;
  std::istringstream lines(plain.out);
  for (std::string line; std::getline(lines, line);) {
    at = l.out.find(line, at);
    ASSERT_NE(at, std::string::npos) << line;
  }
  for (const char* note : {"    channel 1: TX ", "    technical number 0: RX ", "    SPS 0 ENC: ",
                           "    personality 0: TON ", "    production year 94  week 33"})
    EXPECT_NE(l.out.find(note), std::string::npos) << note;
}

// A radio's read: its own bytes (the PROM type in 0000H, 0002H, 0005H) are no field and no
// fault with --radio; without it the type byte reads as option H and its bytes as faults.
TEST_F(DecodeCommand, TheDecodedListingOfARadiosReadLeavesTheRadiosOwnBytes) {
  MakeImage();
  std::string bytes = read("F1.OBJ");
  bytes[0] = '\x00';
  bytes[2] = '\x12';
  bytes[5] = '\x5A';
  std::ofstream(dir / "RADIO.OBJ", std::ios::binary) << bytes;
  const auto plain = promtool({"list", "image", "RADIO.OBJ", "--decoded"});
  const auto radio = promtool({"list", "image", "RADIO.OBJ", "--decoded", "--radio"});
  EXPECT_EQ(radio.code, 0) << radio.err;
  EXPECT_NE(plain.out.find("the image holds 5AH"), std::string::npos) << plain.out;
  const std::string head = radio.out.substr(0, radio.out.find("Environment"));
  EXPECT_EQ(head.find("!"), std::string::npos) << head;
  EXPECT_NE(head.find("option H 0"), std::string::npos) << head;
  EXPECT_EQ(promtool({"list", "order", "F1.DTA", "--radio"}).code, 1) << "--radio only with a decoded image";
}

TEST_F(DecodeCommand, AFileThatCannotBeReadEndsWith1) {
  EXPECT_EQ(promtool({"decode", "NONE.OBJ"}).code, 1);
  EXPECT_EQ(promtool({"decode"}).code, 1);
  EXPECT_EQ(promtool({"calc", "X.DTA", "--setup-from", "NONE.OBJ"}).code, 1);
}

// A folder, a pipe, a device or an empty file is no image: every command that reads an image
// says so with the reason before any other output, and decodes nothing.
TEST_F(DecodeCommand, WhatIsNoImageIsNamedByEveryCommand) {
  MakeImage();
  fs::create_directories(dir / "FOLDER.OBJ");
  ASSERT_EQ(::mkfifo((dir / "PIPE.OBJ").c_str(), 0600), 0);
  std::ofstream(dir / "EMPTY.OBJ", std::ios::binary);
  const struct {
    std::string path, reason;
  } inputs[] = {
      {"FOLDER.OBJ", "not an image: it is a folder"},
      {"PIPE.OBJ", "not an image: it is a pipe (FIFO)"},
      {"/dev/null", "not an image: it is a character device"},
      {"EMPTY.OBJ", "empty"},
  };
  for (const auto& in : inputs) {
    const std::vector<std::vector<std::string>> commands = {
        {"decode", in.path, "-o", "OUT.DTA"}, {"list", "image", in.path}, {"check", in.path},
        {"diff", in.path, "F1.OBJ"},           {"calc", "F1.DTA", "--setup-from", in.path, "-o", "X.OBJ"}};
    for (const auto& args : commands) {
      const auto r = promtool(args);
      EXPECT_NE(r.code, 0) << args[0] << " " << in.path;
      if (args[0] == "decode") {
        EXPECT_EQ(r.code, 1) << in.path;
      }
      EXPECT_NE((r.err + r.out).find(in.reason), std::string::npos) << args[0] << " " << in.path << ": " << r.err << r.out;
      if (args[0] != "check") {
        EXPECT_TRUE(r.out.empty()) << args[0] << " " << in.path << ": " << r.out;
      }
    }
  }
  EXPECT_FALSE(fs::exists(dir / "OUT.DTA"));
  EXPECT_FALSE(fs::exists(dir / "X.OBJ"));
}

// A serial number or PROM text line with control characters and commas: shown escaped, and
// the order file gets only what it can carry, with the loss named.
TEST_F(DecodeCommand, ControlCharactersOfTheImageNeverGoOutRaw) {
  MakeImage();
  std::string bytes = read("F1.OBJ");
  const std::string fnr = "F1\x1B[2J,CGG=A";
  bytes.replace(0x7CC, fnr.size(), fnr);
  bytes.replace(0x7F0, 4, "\r\n\x07,");
  std::ofstream(dir / "ESC.OBJ", std::ios::binary) << bytes;
  const auto d = promtool({"decode", "ESC.OBJ", "-o", "ESC.DTA"});
  EXPECT_EQ(d.code, 2);
  EXPECT_EQ(d.err.find('\x1B'), std::string::npos) << d.err;
  EXPECT_EQ(d.err.find('\x07'), std::string::npos) << d.err;
  EXPECT_NE(d.err.find("\\x1B[2J,CGG=A"), std::string::npos) << d.err;
  EXPECT_NE(d.err.find("the order has \"F1\""), std::string::npos) << d.err;
  const std::string dta = read("ESC.DTA");
  EXPECT_NE(dta.find("Fnr=F1\r\n"), std::string::npos) << dta;
  EXPECT_EQ(dta.find("CGG=A"), dta.find("CGG=")) << dta;  // no second CGG field
  EXPECT_EQ(dta.find('\x1B'), std::string::npos);

  const auto l = promtool({"list", "image", "--decoded", "ESC.OBJ"});
  EXPECT_EQ(l.out.find('\x1B'), std::string::npos);
}

// A radio's read: its own bytes 0000H (a type byte 00H), 0002H and 0005H hold no order field;
// decode --radio keeps option H as the order had it and ends with 0.
TEST_F(DecodeCommand, ARadiosReadComesBackButForTheRadiosOwnBytes) {
  MakeImage();
  std::string bytes = read("F1.OBJ");
  bytes[0x0000] = '\x00';
  bytes[0x0002] = '\x5A';
  bytes[0x0005] = '\x33';
  std::ofstream(dir / "READ.OBJ", std::ios::binary) << bytes;
  const auto plain = promtool({"decode", "READ.OBJ", "-o", "PLAIN.DTA"});
  EXPECT_EQ(plain.code, 2) << plain.err;

  const auto r = promtool({"decode", "--radio", "READ.OBJ", "-o", "RADIO.DTA"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("option H (OptH)"), std::string::npos) << r.err;
  fp::OrderRecord back;
  fp::ReadOrderText(read("RADIO.DTA"), back);
  EXPECT_EQ(back.OptH, "0");
  const auto c = promtool({"calc", "RADIO.DTA", "--setup-from", "F1.OBJ", "-o", "AGAIN.OBJ"});
  EXPECT_EQ(c.code, 0) << c.err;
  EXPECT_EQ(read("AGAIN.OBJ"), read("F1.OBJ"));
}

}  // namespace

