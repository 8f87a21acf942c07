// The burnunit program itself, headless (RZN_HEADLESS, keys from RZN_KEYS), against the
// radiosim program over the virtual serial line.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <fstream>

#include "tests/burn/SimProcess.h"

namespace {

struct Result {
  int code = -1;
  std::string out, err;
};

// Starts burnunit in `cwd` with the arguments and the environment added, and waits for it.
Result Burnunit(const std::string& cwd, const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<std::string> argStore{burntest::BinDir() + "/burnunit"};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore(env);
  for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  const std::string out = cwd + "/stdout.txt", err = cwd + "/stderr.txt";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Result r;
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&fa);
  auto slurp = [](const std::string& p) {
    std::ifstream f(p);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

void WriteFile(const std::string& path, std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 5 + 3);
  std::ofstream(path, std::ios::binary) << s;
}

TEST(Program, WithoutAnArgumentReadsTempObjAndEndsVerified) {
  burntest::SimProcess sim({"--power-on-ms", "0"});
  ASSERT_TRUE(sim.started());
  WriteFile(sim.dir + "/TEMP.OBJ", 40);
  const Result r = Burnunit(sim.dir, {}, {"RZN_SERIAL=unix:" + sim.socket, "RZN_HEADLESS=1", "RZN_KEYS=SPACE y CR"});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(" 5|      Programming and Verifying Radio. ( 40 bytes ) TEMP.OBJ\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("10| ↓" + std::string(62, ' ') + "↓\n11| ■■\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("22|      All 6 blocks written and verified: the image is in the radio.\n"), std::string::npos);
  EXPECT_EQ(r.err, "burnunit: All 6 blocks written and verified: the image is in the radio.\n");
  EXPECT_EQ(sim.wait(), 0);
  const std::string prom = sim.file("prom.bin");
  ASSERT_EQ(prom.size(), 8192u);
  for (std::size_t i = 3; i < 40; ++i) EXPECT_EQ(prom[i], static_cast<char>(i * 5 + 3)) << i;
}

TEST(Program, F10AtTheServiceModeQuestionEndsAtOnce) {
  burntest::SimProcess sim({"--power-on-ms", "0"});
  ASSERT_TRUE(sim.started());
  WriteFile(sim.dir + "/A.OBJ", 2048);
  const Result r = Burnunit(sim.dir, {"A.OBJ", "ignored"}, {"RZN_SERIAL=unix:" + sim.socket, "RZN_HEADLESS=1", "RZN_KEYS=SPACE F10"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "burnunit: Stopped by F10.\n");
  sim.wait();
  EXPECT_NE(sim.file("report.json").find("\"promWrites\": 0"), std::string::npos);
}

TEST(Program, MissingImageFileSaysSo) {
  burntest::SimProcess sim({});
  const Result r = Burnunit(sim.dir, {"NOPE.OBJ"}, {"RZN_SERIAL=unix:" + sim.socket, "RZN_HEADLESS=1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("10|           Could not find NOPE.OBJ - Press any key."), std::string::npos) << r.out;
}

}  // namespace
