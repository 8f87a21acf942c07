// The PC keyboard: one key event at a time.
//
// A key is either a character (0-255, code page 437; control keys as their codes: Return
// 13, Backspace 8, Esc 27, Ctrl-C 3, Tab 9) or an extended key, which the BIOS reports as
// a zero character followed by a scan code. Extended keys carry the PC scan code in `code`.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string_view>

namespace plat {

// PC scan codes of the extended keys the programs use.
namespace scan {
constexpr std::uint8_t F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F4 = 0x3E, F5 = 0x3F, F6 = 0x40, F7 = 0x41,
                       F8 = 0x42, F9 = 0x43, F10 = 0x44;
constexpr std::uint8_t ShiftF1 = 0x54;  // Shift-F1 .. Shift-F10: 0x54 .. 0x5D
constexpr std::uint8_t CtrlF1 = 0x5E;   // Ctrl-F1  .. Ctrl-F10:  0x5E .. 0x67
constexpr std::uint8_t AltF1 = 0x68;    // Alt-F1   .. Alt-F10:   0x68 .. 0x71
constexpr std::uint8_t Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B, Right = 0x4D, End = 0x4F,
                       Down = 0x50, PgDn = 0x51, Ins = 0x52, Del = 0x53;
}  // namespace scan

struct Key {
  bool extended = false;
  std::uint8_t code = 0;  // the character, or the scan code of an extended key

  static constexpr Key Char(std::uint8_t c) { return Key{false, c}; }
  static constexpr Key Ext(std::uint8_t s) { return Key{true, s}; }
  bool isChar(std::uint8_t c) const { return !extended && code == c; }
  bool isExt(std::uint8_t s) const { return extended && code == s; }
  bool operator==(const Key&) const = default;
};

namespace key {
constexpr Key Return = Key::Char(13), Esc = Key::Char(27), Backspace = Key::Char(8),
              CtrlC = Key::Char(3), F1 = Key::Ext(scan::F1), F3 = Key::Ext(scan::F3),
              F7 = Key::Ext(scan::F7), F10 = Key::Ext(scan::F10), Home = Key::Ext(scan::Home),
              End = Key::Ext(scan::End), Left = Key::Ext(scan::Left), Right = Key::Ext(scan::Right),
              Up = Key::Ext(scan::Up), Down = Key::Ext(scan::Down), PgUp = Key::Ext(scan::PgUp),
              PgDn = Key::Ext(scan::PgDn), Ins = Key::Ext(scan::Ins), Del = Key::Ext(scan::Del);
// No key: what every wait for a key gets, at once, once an end signal came to a program that
// stops in order (CatchEndSignals), so that no question or wait outlasts the signal.
constexpr Key EndSignal = Key::Ext(0xFF);
}  // namespace key

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Blocks until a key is pressed (costs no CPU while waiting).
  virtual Key read() = 0;
  // True when a key is waiting; does not block.
  virtual bool ready() = 0;
  // Waits at most timeoutMs for a key; true when one is waiting. The default polls ready().
  virtual bool waitReady(int timeoutMs) { (void)timeoutMs; return ready(); }
  // True when the keys come from a script and every key of it was read: no key will come but
  // the one a used-up script repeats. A person's keyboard is never used up.
  virtual bool usedUp() const { return false; }
};

// Thrown when a scripted keyboard has no keys left: a headless test that forgot a key ends
// instead of hanging.
struct KeyScriptExhausted {};

// Keys given by a test. Text is typed character by character; "\r" is Return.
class ScriptedKeyboard : public Keyboard {
 public:
  ScriptedKeyboard() = default;
  explicit ScriptedKeyboard(std::string_view text) { type(text); }

  ScriptedKeyboard& type(std::string_view text) {
    for (char c : text) keys_.push_back(Key::Char(static_cast<std::uint8_t>(c)));
    return *this;
  }
  ScriptedKeyboard& press(Key k) { keys_.push_back(k); return *this; }
  ScriptedKeyboard& press(std::initializer_list<Key> ks) {
    for (Key k : ks) keys_.push_back(k);
    return *this;
  }

  Key read() override {
    if (keys_.empty()) throw KeyScriptExhausted{};
    Key k = keys_.front();
    keys_.pop_front();
    ++consumed_;
    return k;
  }
  bool ready() override { return !keys_.empty(); }
  bool waitReady(int) override { return !keys_.empty(); }

  std::size_t left() const { return keys_.size(); }
  std::size_t consumed() const { return consumed_; }

 private:
  std::deque<Key> keys_;
  std::size_t consumed_ = 0;
};

}  // namespace plat
