// The run's console on the console library of the transfer programs.
#pragma once

#include "burn/RunConsole.h"
#include "console/Console.h"

namespace burn {

// kbnec() below passes key codes through untranslated, so both sets of constants must agree; a
// difference stops the build instead of breaking F7 or F10 at run time.
static_assert(keycode::F7 == con::keys::F7 && keycode::F10 == con::keys::F10 && keycode::EndSignal == con::keys::EndSignal);

// Forwards each call to a console it does not own, which must outlive the bridge.
class ConsoleBridge : public RunConsole {
 public:
  explicit ConsoleBridge(con::Console& c) : c_(c) {}

  void vdspls(int row, int col, std::string_view text) override { c_.vdspls(row, col, text); }
  void vdsps(std::string_view text) override { c_.vdsps(text); }
  void vdspc(std::uint8_t ch) override { c_.vdspc(ch); }
  void vdspnc(int count, std::uint8_t ch) override { c_.vdspnc(count, ch); }
  void vidclr() override { c_.vidclr(); }
  void vidclreol() override { c_.vidclreol(); }
  void vidsetloc(int row, int col) override { c_.vidsetloc(row, col); }
  int kbnec() override { return c_.kbnec(); }
  bool kbrdy() override { return c_.kbrdy(); }
  bool keysUsedUp() override { return c_.machine().keyboard().usedUp(); }
  Hook kbpreprc(Hook hook) override { return c_.kbpreprc(std::move(hook)); }
  char fldyn(char preset) override {
    // The console's fldyn works on a variable in place; starting from the preset gives a defined
    // answer even if it is left unchanged.
    char answer = preset;
    c_.fldyn(answer, preset, "");
    return answer;
  }

 private:
  con::Console& c_;
};

}  // namespace burn
