// promtool as a user runs it: the real binary on files in a scratch folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "orderdata/OrderFile.h"
#include "image/PromImage.h"

namespace fs = std::filesystem;

namespace {

struct Result {
  int code;
  std::string out, err;
};

struct Promtool : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("rzn-promtool-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::vector<std::string> env;  // NAME=value settings for the next runs

  static std::string Binary() {
    const char* bin = std::getenv("RZN_BIN_DIR");
    return std::string(bin ? bin : ".") + "/promtool";
  }
  std::string read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
  std::string order(const std::string& name, const fp::OrderRecord& o = fp::OrderRecord()) {
    write(name, fp::OrderFileText(o, "X"));
    return (dir / name).string();
  }
  // Runs promtool with the arguments (no shell: each argument passed as it is).
  Result run(std::vector<std::string> args) {
    fs::path out = dir / "stdout", err = dir / "stderr";
    pid_t pid = ::fork();
    if (pid == 0) {
      std::freopen(out.c_str(), "w", stdout);
      std::freopen(err.c_str(), "w", stderr);
      for (auto& e : env) ::putenv(e.data());
      std::string bin = Binary();
      std::vector<char*> argv{bin.data()};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(bin.c_str(), argv.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(out), read(err)};
  }
};

TEST_F(Promtool, CalcWritesTheImageBesideTheOrderAndItChecksSound) {
  std::string dta = order("ONE.DTA");
  Result r = run({"calc", dta});
  ASSERT_NE(r.code, 1) << r.err;
  std::string obj = read(dir / "ONE.OBJ");
  ASSERT_EQ(obj.size(), fp::PromSize);
  unsigned sum = 0;
  for (unsigned char c : obj) sum += c;
  EXPECT_EQ(sum % 256, 0u);
  EXPECT_EQ(static_cast<unsigned char>(obj[0x0E]), 0xC1);  // the pointer to the channel definition
}

TEST_F(Promtool, CalcTakesTheProductionDataIntoTheImageLikeTheSetupScreen) {
  std::string dta = order("A.DTA");
  run({"calc", dta, "-o", (dir / "a.obj").string()});
  run({"calc", dta, "-o", (dir / "b.obj").string(), "--year", "93", "--week", "07", "--text", "Service Berlin  "});
  Result d = run({"diff", (dir / "a.obj").string(), (dir / "b.obj").string()});
  EXPECT_EQ(d.code, 1);
  EXPECT_NE(d.out.find("Manufact+"), std::string::npos) << d.out;
  EXPECT_EQ(run({"diff", (dir / "a.obj").string(), (dir / "a.obj").string()}).code, 0);
}

TEST_F(Promtool, CalcRefusesBadSetupValuesAndMissingFiles) {
  std::string dta = order("A.DTA");
  EXPECT_EQ(run({"calc", dta, "--year", "87"}).code, 1);
  EXPECT_EQ(run({"calc", dta, "--week", "54"}).code, 1);
  EXPECT_EQ(run({"calc", dta, "--crystal", "maybe"}).code, 1);
  Result r = run({"calc", (dir / "NONE.DTA").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("NONE.DTA"), std::string::npos);
}

TEST_F(Promtool, CalcOfSeveralOrdersIntoAFolder) {
  fp::OrderRecord bad;
  bad.CNU = "x1";  // does not convert: the calculation marks it and goes on
  std::string a = order("A.DTA"), b = order("B.DTA", bad);
  fs::create_directories(dir / "out");
  Result r = run({"calc", a, b, "-o", (dir / "out").string()});
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find("B.DTA"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "out" / "A.OBJ"));
  EXPECT_TRUE(fs::exists(dir / "out" / "B.OBJ"));
}

TEST_F(Promtool, CheckFindsAShortFileAndABadChecksum) {
  write("short.obj", std::string(100, '\xFF'));
  Result s = run({"check", (dir / "short.obj").string()});
  EXPECT_EQ(s.code, 1);
  EXPECT_NE(s.err.find("too short"), std::string::npos);
  std::string dta = order("A.DTA");
  run({"calc", dta});
  std::string obj = read(dir / "A.OBJ");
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
  EXPECT_EQ(o.out.substr(0, 30), "*** Listing of Orderdata ***\n\n");
  EXPECT_NE(o.out.find("\nDate : "), std::string::npos);
  run({"calc", dta});
  Result i = run({"list", "image", (dir / "A.OBJ").string()});
  EXPECT_EQ(i.code, 0);
  EXPECT_NE(i.out.find("\nKeyboard:    0040H\n"), std::string::npos);
}

TEST_F(Promtool, ListOfAnOrderIsUtf8InAUtf8LocaleAndThePrintersBytesWithCp437) {
  fp::OrderRecord o;
  o.Txt = "M\x81ller \xC9";  // code page 437: u umlaut, box corner
  std::string dta = order("U.DTA", o);
  const struct {
    std::vector<std::string> env, args;
    std::string shown;
  } cases[] = {
      {{"LC_ALL=C.UTF-8"}, {"list", "order", dta}, "M\xC3\xBCller \xE2\x95\x94"},
      {{"LC_ALL=C.UTF-8"}, {"list", "--cp437", "order", dta}, "M\x81ller \xC9"},
      {{"LC_ALL=C"}, {"list", "order", dta}, "M\x81ller \xC9"},
  };
  for (const auto& c : cases) {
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
    EXPECT_TRUE(r.out.empty()) << kind;
  }
}

TEST_F(Promtool, HelpAndVersion) {
  EXPECT_EQ(run({"--version"}).out, "promtool (RZN6000 field programming package) R8.0\n");
  for (const char* cmd : {"calc", "list", "check", "diff"}) {
    Result h = run({cmd, "--help"});
    EXPECT_EQ(h.code, 0);
    EXPECT_NE(h.out.find(std::string("promtool ") + cmd), std::string::npos);
  }
  EXPECT_EQ(run({"frobnicate"}).code, 1);
}

}  // namespace
