// The console operations the run of burnunit uses: output at a row and column (counted
// from 0) with "^" attribute escapes ("^r" reverse ...), keys as 16-bit codes through a
// pre-processor hook, and the yes/no field. Texts come formatted; Escaped() makes an
// inserted text (a file name) print as it stands.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace burn {

namespace keycode {
constexpr int F7 = 0x207;
constexpr int F10 = 0x20A;
constexpr int EndSignal = 0x5FF;  // no key: an end signal came, every wait for a key ends with it
}  // namespace keycode

class RunConsole {
 public:
  using Hook = std::function<int(int)>;
  virtual ~RunConsole() = default;

  virtual void vdspls(int row, int col, std::string_view text) = 0;
  virtual void vdsps(std::string_view text) = 0;
  virtual void vdspc(std::uint8_t ch) = 0;
  virtual void vdspnc(int count, std::uint8_t ch) = 0;
  virtual void vidclr() = 0;
  virtual void vidclreol() = 0;
  virtual void vidsetloc(int row, int col) = 0;

  // Waits for a key; the hook sees it first (a result of 0 makes the key vanish).
  virtual int kbnec() = 0;
  virtual bool kbrdy() = 0;
  virtual Hook kbpreprc(Hook hook) = 0;
  // The yes/no field at the cursor; returns the answer, 'Y' or 'N'.
  virtual char fldyn(char preset) = 0;
  // Every key of a headless run's script was read (see plat::Keyboard::usedUp).
  virtual bool keysUsedUp() { return false; }
};

// A text to insert into a console text: "^" and "%" doubled, so it prints as it stands.
std::string Escaped(std::string_view text);

}  // namespace burn
