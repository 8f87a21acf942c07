// The programming run of burnunit: load the image, bring the radio into service mode while
// standing in for its codeplug, check the PROM type, write the image in 8-byte blocks and
// read each back. Every wait has a bound; every way out goes through quit, which shows how
// the run ended and gives the exit code.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "burn/BurnUnit.h"
#include "burn/BusLink.h"
#include "burn/RunConsole.h"
#include "platform/Clock.h"

namespace burn {

class BurnRun {
 public:
  // Bounds of the run's own waits.
  static constexpr int PromReadBoundMs = 3000;   // the answer to a PROM read
  static constexpr int SwitchOnBoundMs = 60000;  // DSR dropping after "Switch the radio on!"
  static constexpr int CodeplugBoundMs = 20000;  // the radio's next codeplug request
  static constexpr int Attempts = 12;            // per block
  static constexpr int ReadAttempts = 4;         // per 8 bytes of the radio's PROM: the read and 3 repeats

  BurnRun(BurnUnit& u, RunConsole& con, BusLink& link, plat::Clock& clock)
      : u_(u), con_(con), link_(link), clock_(clock) {}

  // The whole run; returns the exit code (0: the image verified in the radio).
  int main(const std::vector<std::string>& args);

  void servicemode();
  std::uint8_t prom_r8(std::uint16_t hexaddr);
  std::uint8_t prom_w8(std::uint16_t hexaddr, int nbr);
  std::uint8_t prom_w2k();
  // --changed: writes only the blocks in which the image differs from readData.
  std::uint8_t prom_changed();
  // Reads the radio's PROM (C000H to C7FFH) into readData; FFH when every byte was read.
  std::uint8_t prom_r2k();
  [[noreturn]] void quit(RunEnd end);
  int preprc(int key);

 private:
  void loadImage();
  void loadCompareImage();
  RunEnd compareRead();
  void listDifferences(std::span<const std::uint8_t> image, const std::string& name);
  // Who the radio is, beside the image; another radio is written only when the user says so.
  void checkIdentity();
  void readIdentity();
  // One block of the writing (C001H alone, C003H, then every 8 bytes from C008H on).
  struct Block {
    std::uint16_t offset;
    int bytes;
  };
  std::vector<Block> blocks() const;
  std::uint8_t writeBlocks(const std::vector<Block>& todo);
  void openPort();
  void readRadio();
  bool readBlock(std::uint16_t hexaddr);
  void saveRead();
  void showHeader(const char* what, int bytes, const std::string& file);
  void showWaitKeys(int row, const std::string& what, std::uint64_t deadlineMs);
  void drawRuler();
  void progressMark();
  // On the row under the marks: "block 131 of 257, about 23 s left" (what is "block" or "read"),
  // `done` of `total` finished since `startedMs`; the marks themselves stay as they are.
  void showProgress(const char* what, int done, int total, std::uint64_t startedMs);
  void pollKey();
  void send();  // h_txcomm; a grant that does not come ends the run
  void checkLink();
  [[noreturn]] void noAnswer(std::string what);
  [[noreturn]] void portFailed(const std::string& reason);
  void codeplugLoop();
  void answerCodeplugRequest(std::uint8_t& lastAddr);
  void waitSwitchOn();
  void showEnd(RunEnd end);
  std::vector<std::string> endParagraphs(RunEnd end) const;
  std::string whatWasDone() const;

  BurnUnit& u_;
  RunConsole& con_;
  BusLink& link_;
  plat::Clock& clock_;
  BusTiming timing_;
  int markColumn_ = 0;  // where the next progress mark goes on the row under the ruler
  bool progressRowFree_ = true;  // the row under the marks is free for the progress text
  RunConsole::Hook oldprc_;
  bool hooked_ = false;
  bool quitting_ = false;
  int waitShownRow_ = -1, waitShownLeft_ = -1;
};

}  // namespace burn
