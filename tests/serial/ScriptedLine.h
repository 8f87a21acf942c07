// A serial line in memory for tests: what the program writes is kept, what it reads is given
// by the test, and the input lines are set by the test.
#pragma once

#include <deque>
#include <vector>

#include "serial/SerialLine.h"

namespace test {

class ScriptedLine : public plat::SerialLine {
 public:
  std::deque<std::uint8_t> received;  // bytes the other side has sent, not yet read
  std::vector<std::uint8_t> sent;     // bytes the program wrote
  std::vector<std::uint8_t> setups;   // every line parameter byte
  std::uint8_t outputLines = 0;
  std::uint8_t inputLines = 0;
  bool transmitterEmpty = true;
  bool gone = false;
  bool noModemLines = false;  // setModemControl is refused, as by a device without modem lines

  bool setLine(std::uint8_t params) override {
    setups.push_back(params);
    return !gone;
  }
  bool write(const std::uint8_t* data, std::size_t n) override {
    if (gone) return false;
    sent.insert(sent.end(), data, data + n);
    return true;
  }
  int read(int) override {
    if (received.empty()) return gone ? -2 : -1;
    int b = received.front();
    received.pop_front();
    return b;
  }
  bool dataReady() override { return !received.empty(); }
  bool txEmpty() override { return transmitterEmpty; }
  bool setModemControl(std::uint8_t mcr) override {
    if (gone || noModemLines) return false;
    outputLines = mcr & plat::modem::OutputLines;
    return true;
  }
  std::uint8_t modemStatus() override { return gone ? 0 : inputLines; }
  bool waitEvent(int) override { return !received.empty(); }
  bool lost() const override { return gone; }
  std::string error() const override {
    return gone ? "scripted line gone" : noModemLines ? "scripted line has no modem lines" : "";
  }
};

}  // namespace test
