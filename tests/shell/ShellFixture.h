// A fresh fieldprg on a headless machine, a scratch folder as the current directory, and
// recorders in place of the operations the menus call.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "order/FieldPrg.h"
#include "platform/Machine.h"
#include "shell/Shell.h"

namespace fp::test {

// A folder that is removed with everything in it at the end of the test.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rzn-shell-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Makes a folder the current directory for the lifetime of the guard.
class CurrentDirGuard {
 public:
  explicit CurrentDirGuard(const std::string& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~CurrentDirGuard() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }
  CurrentDirGuard(const CurrentDirGuard&) = delete;
  CurrentDirGuard& operator=(const CurrentDirGuard&) = delete;

 private:
  std::filesystem::path old_;
};

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() : cwd(work.path()) {
    options.programDir = programDir.path();
    auto record = [this](const char* name) {
      return [this, name](FieldPrg&) { calls.emplace_back(name); };
    };
    ShellActions& a = options.actions;
    a.EnterOrder = [this](FieldPrg& st) {
      calls.emplace_back("EnterOrder");
      st.in.AnswerKey = entryAnswer;
    };
    a.ReadOrderFile = record("ReadOrderFile");
    a.WriteOrderFile = record("WriteOrderFile");
    a.RunPromCalculation = record("RunPromCalculation");
    a.GetPromData = record("GetPromData");
    a.PutPromData = record("PutPromData");
    a.Listings = record("Listings");
    a.CodeplugMenu = record("CodeplugMenu");
  }

  plat::ScriptedKeyboard& keys() { return hm.keys; }
  plat::Screen& screen() { return hm.machine.screen; }
  std::string row(int r) const { return hm.machine.screen.rowTrimmed(r - 1); }  // rows from 1

  // The keys from the title screen to the first main menu with SETUP answered by Return.
  static constexpr std::string_view ToMainMenu = " \r\r\r";

  ScratchDir work;        // the current directory during the test
  ScratchDir programDir;  // where fieldprg "lies"
  CurrentDirGuard cwd;
  plat::HeadlessMachine hm;
  FieldPrg s{hm.machine};
  ShellOptions options;
  std::vector<std::string> calls;
  char entryAnswer = 'N';  // what the entry screens leave in AnswerKey
};

}  // namespace fp::test
