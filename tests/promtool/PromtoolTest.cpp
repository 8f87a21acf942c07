// promtool as a user runs it: the real binary on files in a scratch folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "orderdata/OrderFile.h"
#include "image/PromImage.h"

namespace fs = std::filesystem;

namespace {

// What one finished run left behind: its exit code and the full text of its two output streams.
struct Result {
  // -1 when a signal ended the run, 127 when the binary could not be started; otherwise promtool's
  // own exit code.
  int code;
  std::string out, err;
};

// Gives each test a scratch folder of its own and the means to fill it, run promtool there and
// read back what it wrote.
struct Promtool : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    // Process id and test name together keep the folders apart when several test processes run at
    // once.
    dir = fs::temp_directory_path() / ("rzn-promtool-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The settings stay in force for later runs of the same test until the test assigns new ones.
  std::vector<std::string> env;  // NAME=value settings for the next runs

  static std::string Binary() {
    // Without RZN_BIN_DIR the binary is looked for in the current folder, as ./promtool.
    const char* bin = std::getenv("RZN_BIN_DIR");
    return std::string(bin ? bin : ".") + "/promtool";
  }
  std::string read(const fs::path& p) {
    // A file that cannot be opened reads as an empty string, so a missing image shows up as a
    // wrong size and not as an exception.
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // The temporary stream closes at the end of the statement, so the bytes are in the file before a
  // run can start. An existing file of that name is replaced.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
  // Returns the full path, because promtool's messages repeat the path as it was given and the
  // tests compare against it.
  std::string order(const std::string& name, const fp::OrderRecord& o = fp::OrderRecord()) {
    write(name, fp::OrderFileText(o, "X"));
    return (dir / name).string();
  }
  // Starts promtool with the arguments (no shell: each argument passed as it is).
  pid_t start(std::vector<std::string> args, const fs::path& out, const fs::path& err) {
    // From here two processes run the same code. The redirection and the settings apply to the
    // child alone, so the test program keeps its own output and environment.
    pid_t pid = ::fork();
    if (pid == 0) {
      std::freopen(out.c_str(), "w", stdout);
      std::freopen(err.c_str(), "w", stderr);
      // putenv keeps the pointer and copies nothing; the strings stay alive in the child's memory
      // until execv takes them over.
      for (auto& e : env) ::putenv(e.data());
      // argv holds pointers into bin and args, so both must live until execv.
      std::string bin = Binary();
      std::vector<char*> argv{bin.data()};
      for (auto& a : args) argv.push_back(a.data());
      // execv finds the end of the list by this null pointer. It returns only on failure; _exit
      // then ends the child without running the test program's exit handlers or flushing its
      // copied buffers.
      argv.push_back(nullptr);
      ::execv(bin.c_str(), argv.data());
      ::_exit(127);
    }
    // Only the parent gets here. The caller must wait for this process, or it remains as a zombie.
    return pid;
  }
  // Runs promtool with the arguments and waits for its end.
  Result run(std::vector<std::string> args) {
    // Every run overwrites the same two files, so their text is read into the Result before the
    // next run starts.
    fs::path out = dir / "stdout", err = dir / "stderr";
    const pid_t pid = start(std::move(args), out, err);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(out), read(err)};
  }
};

TEST_F(Promtool, CalcWritesTheImageBesideTheOrderAndItChecksSound) {
  std::string dta = order("ONE.DTA");
  Result r = run({"calc", dta});
  // Code 2 (messages were given) still comes with an image; code 1 means that the order was
  // refused.
  ASSERT_NE(r.code, 1) << r.err;
  std::string obj = read(dir / "ONE.OBJ");
  // Must stop the test on failure, since a byte is picked out by its index below.
  ASSERT_EQ(obj.size(), fp::PromSize);
  // The bytes of a sound image add up to a multiple of 256: a sum of 3F00H passes, 3F01H leaves 1.
  unsigned sum = 0;
  for (unsigned char c : obj) sum += c;
  EXPECT_EQ(sum % 256, 0u);
  // Without the cast C1H would compare as -63 where char is signed, and never equal 193.
  EXPECT_EQ(static_cast<unsigned char>(obj[0x0E]), 0xC1);  // the pointer to the channel definition
}

TEST_F(Promtool, CalcTakesTheProductionDataIntoTheImageLikeTheSetupScreen) {
  std::string dta = order("A.DTA");
  run({"calc", dta, "-o", (dir / "a.obj").string()});
  // The text reaches promtool as one argument with its two closing blanks, as no shell splits it.
  run({"calc", dta, "-o", (dir / "b.obj").string(), "--year", "93", "--week", "07", "--text", "Service Berlin  "});
  Result d = run({"diff", (dir / "a.obj").string(), (dir / "b.obj").string()});
  // diff ends with 3 for images that differ and with 0 for equal ones, as the last line of this
  // test checks.
  EXPECT_EQ(d.code, 3);
  EXPECT_NE(d.out.find("Manufact+"), std::string::npos) << d.out;
  EXPECT_EQ(run({"diff", (dir / "a.obj").string(), (dir / "a.obj").string()}).code, 0);
}

TEST_F(Promtool, CalcRefusesBadSetupValuesAndMissingFiles) {
  // The order itself is good and each of the first three runs carries one bad value, so code 1
  // comes from that value.
  std::string dta = order("A.DTA");
  EXPECT_EQ(run({"calc", dta, "--year", "87"}).code, 1);
  EXPECT_EQ(run({"calc", dta, "--week", "54"}).code, 1);
  EXPECT_EQ(run({"calc", dta, "--crystal", "maybe"}).code, 1);
  Result r = run({"calc", (dir / "NONE.DTA").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("NONE.DTA: cannot be read: No such file or directory"), std::string::npos) << r.err;
  // On Linux a folder can be opened for reading and fails only at the read, so this case has a
  // message of its own.
  r = run({"calc", dir.string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(": cannot be read: it is a folder"), std::string::npos) << r.err;
}

TEST_F(Promtool, CalcOfSeveralOrdersIntoAFolder) {
  fp::OrderRecord bad;
  bad.CNU = "x1";  // does not convert: the calculation marks it and goes on
  std::string a = order("A.DTA"), b = order("B.DTA", bad);
  fs::create_directories(dir / "out");
  // With several orders -o names a folder, and each image takes its order's name with the ending
  // OBJ.
  Result r = run({"calc", a, b, "-o", (dir / "out").string()});
  // One faulty order sets the code for the whole batch, yet both images are written.
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find("B.DTA"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "out" / "A.OBJ"));
  EXPECT_TRUE(fs::exists(dir / "out" / "B.OBJ"));
}

// An order whose second channel sends outside the band, and whose TIO does not convert.
fp::OrderRecord FaultyOrder() {
  fp::OrderRecord o;
  for (int c : {1, 2}) {
    fp::ChannelSlot& ch = o.Channel(c);
    // The CHF values differ from the slot numbers 1 and 2, so a message that mixes up the two is
    // noticed.
    ch.CHF = c == 1 ? "7" : "12";
    ch.RXF = 151.0 + fp::FrequencyOffset;
    // Only the transmit side of channel 2 gets 500.0; its receive side and all of channel 1 stay
    // at 151.0, so the message must name exactly that side.
    ch.TXF = (c == 1 ? 151.0 : 500.0) + fp::FrequencyOffset;
  }
  o.TIO = "x";
  return o;
}

TEST_F(Promtool, EveryMessageNamesItsPlace) {
  std::string dta = order("F.DTA", FaultyOrder());
  Result r = run({"calc", dta});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find(dta + ": channel 2 (CHF 12), transmit: ERROR:  Frequency not in any Band-Range !!!\n"),
            std::string::npos) << r.err;
  EXPECT_NE(r.err.find(dta + ": TIO: ValuErr"), std::string::npos) << r.err;
}

TEST_F(Promtool, TheReadersValuErrsCountWithTheirLines) {
  write("R.DTA", "Typ=RZN6114S25CxL\nCHF=1,TXF=15x.0,RXF=151.000000,CGE=N,CGD=N,POW=N,PLG=N,SPS=0\nSPS=x\n");
  Result r = run({"calc", (dir / "R.DTA").string()});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find(": line 2, channel 1 (CHF 1), TXF: ValuErr"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(": line 3, SPS: ValuErr"), std::string::npos) << r.err;
}

TEST_F(Promtool, QuietGivesOneLinePerOrderAndJsonOneObject) {
  std::string good = order("G.DTA"), bad = order("F.DTA", FaultyOrder());
  fs::create_directories(dir / "out");
  Result q = run({"calc", good, bad, "-o", (dir / "out").string(), "--quiet"});
  EXPECT_EQ(q.code, 2);
  // Compared as a whole, so any further line, or another sequence of the orders, fails.
  EXPECT_EQ(q.err, good + ": 0 errors, 0 warnings -> " + (dir / "out" / "G.OBJ").string() + "\n" + bad +
                       ": 3 errors, 0 warnings -> " + (dir / "out" / "F.OBJ").string() + "\n");

  Result j = run({"calc", good, bad, "-o", (dir / "out").string(), "--json"});
  EXPECT_EQ(j.code, 2);
  // With --json the messages travel inside the objects on standard output, and standard error
  // stays empty.
  EXPECT_TRUE(j.err.empty()) << j.err;
  std::istringstream lines(j.out);
  std::string first, second, more;
  std::getline(lines, first);
  std::getline(lines, second);
  // A line end after the second object is allowed; a third line is not.
  EXPECT_FALSE(std::getline(lines, more));
  // The 9 characters are those of {"file":" before the path.
  EXPECT_EQ(first.substr(0, 9 + good.size()), "{\"file\":\"" + good);
  EXPECT_NE(first.find("\"exit\":0,\"reason\":\"no message\""), std::string::npos) << first;
  EXPECT_NE(second.find("{\"kind\":\"error\",\"text\":\"ERROR:  Frequency not in any Band-Range !!!\","
                        "\"where\":\"channel 2 (CHF 12), transmit\",\"channel\":2,\"chf\":\"12\",\"side\":\"transmit\"}"),
            std::string::npos) << second;
  EXPECT_NE(second.find("\"checksum\":"), std::string::npos);

  Result c = run({"check", "--json", (dir / "out" / "G.OBJ").string()});
  EXPECT_EQ(c.code, 0);
  EXPECT_NE(c.out.find("\"sound\":true,\"size\":2048,"), std::string::npos) << c.out;
}

TEST_F(Promtool, AFolderThatDoesNotExistIsNamed) {
  std::string a = order("A.DTA"), b = order("B.DTA");
  // Two orders need a folder, and a missing one is reported, not created.
  Result r = run({"calc", a, b, "-o", (dir / "missing").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("the folder " + (dir / "missing").string() + " (-o) does not exist"), std::string::npos) << r.err;
  write("plain", "x");
  Result f = run({"calc", a, b, "-o", (dir / "plain").string()});
  EXPECT_NE(f.err.find("is not a folder"), std::string::npos) << f.err;
}

TEST_F(Promtool, AFileWithoutOrderLinesIsNotAnOrderAndKeepsItsBytes) {
  std::string dta = order("KEEP.DTA");
  run({"calc", dta});
  const std::string image = read(dir / "KEEP.OBJ");
  Result r = run({"calc", (dir / "KEEP.OBJ").string()});  // the image given by mistake
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("KEEP.OBJ: not an order file"), std::string::npos) << r.err;
  // The image of KEEP.OBJ would by default be KEEP.OBJ again, so a run that went on would
  // overwrite its own input.
  EXPECT_EQ(read(dir / "KEEP.OBJ"), image);
}

TEST_F(Promtool, TheOrderFileIsNeverItsOwnImage) {
  std::string dta = order("SELF.DTA");
  const std::string text = read(dta);
  Result r = run({"calc", dta, "-o", (dir / "self.dta").string()});  // the same file, another case
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("is the order file itself"), std::string::npos) << r.err;
  // The refusal has to come before the output is opened, since opening it for writing would
  // already empty the order.
  EXPECT_EQ(read(dta), text);
}

TEST_F(Promtool, AnInterruptedBatchLeavesOnlyWholeImages) {
  std::vector<std::string> args{"calc"};
  // Enough orders that the signal is likely to arrive in the middle of the batch.
  for (int i = 0; i < 400; ++i) args.push_back(order("O" + std::to_string(i) + ".DTA"));
  fs::create_directories(dir / "out");
  args.insert(args.end(), {"-o", (dir / "out").string(), "--jobs", "2"});
  for (int sig : {SIGINT, SIGTERM}) {
    // Uses start and not run, because the process must be signalled while it is still working.
    const pid_t pid = start(args, "/dev/null", "/dev/null");
    ::usleep(20000);
    ::kill(pid, sig);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Ended by the signal, or done before it came.
    EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == sig) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    // An image cut off in writing would show by its size, a left-over temporary file by its
    // ending. The folder may also be empty if the signal came early, and the second pass finds the
    // images of the first.
    for (const auto& e : fs::directory_iterator(dir / "out")) {
      EXPECT_EQ(e.path().extension(), ".OBJ") << e.path();  // no temporary file
      EXPECT_EQ(fs::file_size(e.path()), fp::PromSize) << e.path();
    }
  }
}

TEST_F(Promtool, CheckFindsAShortFileAndABadChecksum) {
  write("short.obj", std::string(100, '\xFF'));
  Result s = run({"check", (dir / "short.obj").string()});
  EXPECT_EQ(s.code, 1);
  EXPECT_NE(s.err.find("too short"), std::string::npos);
  std::string dta = order("A.DTA");
  run({"calc", dta});
  std::string obj = read(dir / "A.OBJ");
  // Flipping the lowest bit changes the byte sum by one up or down, so the remainder by 256
  // becomes 1 or 255.
  obj[0x7FF] = static_cast<char>(obj[0x7FF] ^ 1);
  write("A.OBJ", obj);
  Result c = run({"check", (dir / "a.obj").string()});  // found whatever the case of its name
  EXPECT_EQ(c.code, 1);
  EXPECT_NE(c.out.find("checksum"), std::string::npos);
}

TEST_F(Promtool, ListsAsPrinted) {
  std::string dta = order("A.DTA");
  Result o = run({"list", "order", dta});
  EXPECT_EQ(o.code, 0);
  // The heading has 28 characters and two line ends, so nothing may be printed before it.
  EXPECT_EQ(o.out.substr(0, 30), "*** Listing of Orderdata ***\n\n");
  EXPECT_NE(o.out.find("\nDate : "), std::string::npos);
  run({"calc", dta});
  Result i = run({"list", "image", (dir / "A.OBJ").string()});
  EXPECT_EQ(i.code, 0);
  EXPECT_NE(i.out.find("\nKeyboard:    0040H\n"), std::string::npos);
}

TEST_F(Promtool, ListOfAnOrderIsUtf8InAUtf8LocaleAndThePrintersBytesWithCp437) {
  fp::OrderRecord o;
  // The escape \x81 ends at the l, which is no hex digit; a letter from a to f there would be read
  // as part of it.
  o.Txt = "M\x81ller \xC9";  // code page 437: u umlaut, box corner
  std::string dta = order("U.DTA", o);
  // The same order three ways: converted for a UTF-8 locale, left as bytes there by --cp437, and
  // left as bytes in the C locale.
  const struct {
    std::vector<std::string> env, args;
    std::string shown;
  } cases[] = {
      {{"LC_ALL=C.UTF-8"}, {"list", "order", dta}, "M\xC3\xBCller \xE2\x95\x94"},
      {{"LC_ALL=C.UTF-8"}, {"list", "--cp437", "order", dta}, "M\x81ller \xC9"},
      {{"LC_ALL=C"}, {"list", "order", dta}, "M\x81ller \xC9"},
  };
  for (const auto& c : cases) {
    // LC_ALL overrides LANG and the other LC_ settings, so the locale of whoever runs the tests
    // has no influence.
    env = c.env;
    Result r = run(c.args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\n" + c.shown + "\n"), std::string::npos) << c.env[0] << " " << c.args[1];
  }
}

TEST_F(Promtool, ListOfAMissingFileSaysWhichFileAndFails) {
  for (const char* kind : {"order", "image"}) {
    Result r = run({"list", kind, (dir / "NONE.DTA").string()});
    EXPECT_EQ(r.code, 1) << kind;
    EXPECT_NE(r.err.find("NONE.DTA"), std::string::npos) << kind << ": " << r.err;
    // No heading may be printed before the file has been found readable.
    EXPECT_TRUE(r.out.empty()) << kind;
  }
}

TEST_F(Promtool, HelpAndVersion) {
  EXPECT_EQ(run({"--version"}).out, "promtool (RZN6000 field programming package) R8.0\n");
  // Help that was asked for is a success and goes to standard output, while the unknown command
  // below ends with 1.
  for (const char* cmd : {"calc", "list", "check", "diff"}) {
    Result h = run({cmd, "--help"});
    EXPECT_EQ(h.code, 0);
    EXPECT_NE(h.out.find(std::string("promtool ") + cmd), std::string::npos);
  }
  EXPECT_EQ(run({"frobnicate"}).code, 1);
}

}  // namespace
