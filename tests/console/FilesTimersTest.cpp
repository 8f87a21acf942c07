// Files, timers and waits of the console.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "console/Console.h"

namespace fs = std::filesystem;

namespace {

// Each test builds its own. The console is constructed on hm.machine, so hm must stay declared
// before c: members are built in this order and destroyed in reverse. The folder name joins the
// process id and the object's address, so parallel test processes and fixtures alive together do
// not share files.
struct Fixture {
  plat::HeadlessMachine hm;
  con::Console c{hm.machine};
  fs::path dir = fs::temp_directory_path() / ("rzn-console-" + std::to_string(::getpid()) + "-" +
                                              std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  Fixture() { fs::create_directories(dir); }
  ~Fixture() { fs::remove_all(dir); }
  std::string path(const std::string& name) { return (dir / name).string(); }
  // The stream is a temporary that closes at the end of the statement, so the bytes are in the
  // file before the console opens it.
  void make(const std::string& name, const std::string& bytes) { std::ofstream(path(name), std::ios::binary) << bytes; }
};

TEST(ConsoleFiles, AnEmptyFileReadsAsMinusOne) {
  Fixture f;
  f.make("EMPTY.OBJ", "");
  auto file = f.c.flopen(f.path("EMPTY.OBJ"), "r+");
  ASSERT_TRUE(file);
  unsigned char buf[16];
  EXPECT_EQ(f.c.flget(buf, sizeof buf, file.get()), -1);
  // The end is reported again on a repeated read; -1 is not a one-time answer.
  EXPECT_EQ(f.c.flget(buf, sizeof buf, file.get()), -1);
  f.c.flclose(std::move(file));
}

TEST(ConsoleFiles, OneReadRequestDeliversWhatTheFileHas) {
  Fixture f;
  std::string image(2048, '\0');
  // 7 is odd, so i * 7 runs through all 256 byte values in every 256 steps. CR, LF and 1AH are
  // among them, so a read that translated text or stopped at an end mark would fail the
  // comparison.
  for (int i = 0; i < 2048; ++i) image[static_cast<std::size_t>(i)] = static_cast<char>(i * 7);
  f.make("TEMP.OBJ", image);
  for (const char* mode : {"r+", "r", "R"}) {
    auto file = f.c.flopen("  " + f.path("temp.obj") + " ", mode);  // blanks trimmed, any case
    ASSERT_TRUE(file) << mode;
    std::vector<unsigned char> buf(8192, 0);
    // Asking for more than the file holds gives the short count, 2048 of 8192. Only the next read
    // gives -1.
    EXPECT_EQ(f.c.flget(buf.data(), 8192, file.get()), 2048) << mode;
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + 2048), image);
    EXPECT_EQ(f.c.flget(buf.data(), 8192, file.get()), -1) << mode;
    f.c.flclose(std::move(file));
  }
}

TEST(ConsoleFiles, UpdateModeRefusesAWriteProtectedFile) {
  Fixture f;
  f.make("RO.OBJ", "x");
  ::chmod(f.path("RO.OBJ").c_str(), 0444);
  // "r+" needs write permission as well and is refused when opening, not at a later write; "r" on
  // the same file still works.
  EXPECT_FALSE(f.c.flopen(f.path("RO.OBJ"), "r+"));
  EXPECT_TRUE(f.c.flopen(f.path("RO.OBJ"), "r"));
}

TEST(ConsoleFiles, WhatCannotBeOpenedGivesNone) {
  Fixture f;
  EXPECT_FALSE(f.c.flopen(f.path("MISSING.OBJ"), "r+"));
  EXPECT_FALSE(f.c.flopen("   ", "r"));
  EXPECT_FALSE(f.c.flopen(f.path("x"), ""));
  EXPECT_FALSE(f.c.flopen(f.path("x"), "q"));
  EXPECT_FALSE(f.c.flopen(f.path("nodir/x"), "w"));
  EXPECT_FALSE(f.c.flopen("stdprt", "w"));
  // The two bad modes above named x, so they must be refused before anything is created.
  EXPECT_FALSE(fs::exists(f.path("x")));
}

TEST(ConsoleFiles, WriteEmptiesAndAppendCreates) {
  Fixture f;
  f.make("OLD.TXT", "old contents");
  // The handle is a temporary and is gone at the end of the statement. The lower-case name finds
  // OLD.TXT and empties it, from 12 bytes to 0.
  EXPECT_TRUE(f.c.flopen(f.path("old.txt"), "w"));
  EXPECT_EQ(fs::file_size(f.path("OLD.TXT")), 0u);
  EXPECT_FALSE(fs::exists(f.path("old.txt")));  // the existing name is kept
  EXPECT_TRUE(f.c.flopen(f.path("NEW.TXT"), "a+"));
  EXPECT_TRUE(fs::exists(f.path("NEW.TXT")));
}

TEST(ConsoleFiles, StandardHandlesAreNotClosed) {
  Fixture f;
  auto in = f.c.flopen("stdin", "r");
  ASSERT_TRUE(in);
  f.c.flclose(std::move(in));
  // fcntl gives -1 for a closed descriptor, so any other result shows that descriptor 0 outlived
  // flclose.
  EXPECT_NE(::fcntl(0, F_GETFD), -1);
}

TEST(ConsoleFiles, AMissingFileHandleEndsTheProgram) {
  Fixture f;
  char buf[4];
  try {
    f.c.flget(buf, 4, nullptr);
    // Reached only if flget returns instead of throwing.
    FAIL();
  } catch (const plat::ProgramExit& e) {
    EXPECT_EQ(e.code, con::err::BadHandle);
  }
  // The message is put on the screen before the exception leaves flget, so it can be read here
  // after the catch.
  EXPECT_NE(f.hm.machine.screen.rowTrimmed(0).find("Untrapped error : SyLongJmp (6)"), std::string::npos);
}

TEST(Timers, AZeroTimerIsExpiredAtOnce) {
  Fixture f;
  auto t = f.c.tmrist(0);
  EXPECT_EQ(f.c.tmrleft(t), 0);
  f.c.tmrrls(t);
  auto negative = f.c.tmrist(-50);
  EXPECT_EQ(f.c.tmrleft(negative), 0);
}

// The time left is rounded up to whole hundredths. Of 500 ms, 5 gone leaves 495, still 50; 491
// gone leaves 9, which is 1; at 500 it is 0 and stays there however far the clock runs on.
TEST(Timers, LeftInHundredthsNeverNegative) {
  Fixture f;
  auto t = f.c.tmrist(50);
  EXPECT_EQ(f.c.tmrleft(t), 50);
  f.hm.clock.advance(5);
  EXPECT_EQ(f.c.tmrleft(t), 50);  // 495 ms left: not yet down to 49 hundredths
  f.hm.clock.advance(486);
  EXPECT_EQ(f.c.tmrleft(t), 1);
  f.hm.clock.advance(9);
  EXPECT_EQ(f.c.tmrleft(t), 0);
  f.hm.clock.advance(100000);
  EXPECT_EQ(f.c.tmrleft(t), 0);
  auto big = f.c.tmrist(10000);  // the 100-second record wait of the box
  // 10000 hundredths are 100000 ms, more than a 16-bit count of milliseconds could hold.
  EXPECT_EQ(f.c.tmrleft(big), 10000);
}

TEST(Timers, AReleasedTimerIsAWrongHandle) {
  Fixture f;
  auto t = f.c.tmrist(10);
  f.c.tmrrls(t);
  // A handle is dead once released: asking for its time ends the program instead of answering 0 as
  // an expired timer does.
  EXPECT_THROW(f.c.tmrleft(t), plat::ProgramExit);
}

TEST(Timers, SywaitSleepsTheTimeAndNothingForZero) {
  Fixture f;
  f.c.sywait(0);
  f.c.sywait(-5);
  EXPECT_EQ(f.hm.clock.slept(), 0u);
  f.c.sywait(25);
  EXPECT_EQ(f.hm.clock.slept(), 250u);
}

TEST(Timers, SywaitDoesTheIdleWorkWhileItSleeps) {
  Fixture f;
  int calls = 0;
  f.c.setIdleWork([&] { ++calls; });
  f.c.sywait(25);
  EXPECT_EQ(f.hm.clock.slept(), 250u);
  // The idle work runs once for each hundredth slept, and the 250 ms total above is the same as
  // without it.
  EXPECT_EQ(calls, 25);
}

TEST(Timers, TheBeep) {
  Fixture f;
  f.c.sybeep();
  ASSERT_EQ(f.hm.speaker.tones.size(), 1u);
  EXPECT_EQ(f.hm.speaker.tones[0], (plat::Tone{880, 160}));
}

}  // namespace
