// Key codes, the wait for a key with the pre-processor hook, the Esc test.
#include <cctype>

#include "console/Console.h"

namespace con {
namespace {

namespace scan = plat::scan;

// Letters of the Alt-letter scan codes, by rows of the PC keyboard.
int AltLetter(std::uint8_t s) {
  static constexpr const char* Row1 = "QWERTYUIOP";  // 10H .. 19H
  static constexpr const char* Row2 = "ASDFGHJKL";   // 1EH .. 26H
  static constexpr const char* Row3 = "ZXCVBNM";     // 2CH .. 32H
  // Each row string follows consecutive scan codes, so the offset from the row's first code is the
  // index: 1EH gives Row2[0], 'A', which ExtendedCode turns into 400H + 41H = 441H. Codes in the
  // gaps between rows, such as 1AH, give 0 for "no letter".
  if (s >= 0x10 && s <= 0x19) return Row1[s - 0x10];
  if (s >= 0x1E && s <= 0x26) return Row2[s - 0x1E];
  if (s >= 0x2C && s <= 0x32) return Row3[s - 0x2C];
  return 0;
}

int ExtendedCode(std::uint8_t s) {
  if (s >= scan::F1 && s <= scan::F10) return keys::F1 + (s - scan::F1);
  if (s >= scan::ShiftF1 && s < scan::ShiftF1 + 10) return keys::ShiftF1 + (s - scan::ShiftF1);
  if (s >= scan::CtrlF1 && s < scan::CtrlF1 + 10) return keys::CtrlF1 + (s - scan::CtrlF1);
  if (s >= scan::AltF1 && s < scan::AltF1 + 10) return keys::AltF1 + (s - scan::AltF1);
  if (int letter = AltLetter(s)) return keys::Alt + letter;
  // Twelve codes match the twelve characters in order: 81H is index 9, '0', and gives 430H.
  if (s >= 0x78 && s <= 0x83) return keys::Alt + "1234567890-="[s - 0x78];  // Alt-1 .. Alt-=
  switch (s) {
    case scan::End: return keys::End;
    case scan::Down: return keys::Down;
    case scan::PgDn: return keys::PgDn;
    case scan::Left: return keys::Left;
    case scan::Right: return keys::Right;
    case scan::Home: return keys::Home;
    case scan::Up: return keys::Up;
    case scan::PgUp: return keys::PgUp;
    case 0x75: return keys::CtrlEnd;
    case 0x76: return keys::CtrlPgDn;
    case 0x73: return keys::CtrlLeft;
    case 0x74: return keys::CtrlRight;
    case 0x77: return keys::CtrlHome;
    case 0x84: return keys::CtrlPgUp;
    case 0x0F: return keys::ShiftTab;
    case scan::Ins: return keys::Ins;
    case scan::Del: return keys::Del;
    case 0x72: return keys::CtrlPrtSc;
    case 0x37: return keys::PadStar;
    case 0x4A: return keys::PadMinus;
    case 0x4E: return keys::PadPlus;
    default: return 0;
  }
}

}  // namespace

// EndSignal is compared as a whole key first, so its code never goes through the scan table. A
// plain key with code 0 gives 0, the same as an extended key without an entry.
int KeyCode(plat::Key key) {
  if (key == plat::key::EndSignal) return keys::EndSignal;
  return key.extended ? ExtendedCode(key.code) : key.code;
}

int Console::kbnec() {
  for (;;) {
    int key = KeyCode(m_.readKey());
    const bool signal = key == keys::EndSignal;
    // The hook is also called with 0 for a key that has no code, and may turn that into a real
    // one. When it returns 0 the key is swallowed and the loop waits for the next.
    if (hook_) key = hook_(key);
    if (signal) return keys::EndSignal;  // the hook sees it, but the wait ends all the same
    if (key != 0) return key;
  }
}

bool Console::kbrdy() { return m_.keyReady(); }

KeyHook Console::kbpreprc(KeyHook hook) {
  KeyHook previous = std::move(hook_);
  hook_ = std::move(hook);
  return previous;
}

// Never blocks, but the waiting key is consumed whatever it is: one that is not the escape key is
// lost to a later kbnec.
bool Console::kbhitesc() {
  if (!m_.keyReady()) return false;
  const int key = KeyCode(m_.readKey());
  return key == escapeKey || key == keys::EndSignal;
}

}  // namespace con
