#include "platform/KeyDecoder.h"

#include <algorithm>
#include <array>

#include "platform/Cp437.h"

namespace plat {

namespace {

constexpr char Esc = 0x1B;
// Longer junk after ESC [ or ESC O is dropped, whether the rest came in the same read or not.
constexpr std::size_t MaxSequence = 32;

constexpr int MaxParameter = 9999;  // longer numbers in a sequence are cut to this

// A number of a sequence with one more digit, cut at MaxParameter.
int WithDigit(int value, char digit) { return std::min(value * 10 + (digit - '0'), MaxParameter); }

// Modifier of an xterm-style sequence: parameter 1 + (1 Shift, 2 Alt, 4 Ctrl).
enum Mod { None, Shift, Alt, Ctrl };

Mod ModOf(int param) {
  if (param < 2) return None;
  int bits = param - 1;
  if (bits & 4) return Ctrl;
  if (bits & 2) return Alt;
  if (bits & 1) return Shift;
  return None;
}

// Function key n (1-12) with a modifier, as its PC scan code.
Key FKey(int n, Mod mod) {
  if (n <= 10) {
    std::uint8_t base = mod == Shift ? scan::ShiftF1 : mod == Ctrl ? scan::CtrlF1 : mod == Alt ? scan::AltF1 : scan::F1;
    return Key::Ext(static_cast<std::uint8_t>(base + n - 1));
  }
  // F11 85H, F12 86H; Shift 87H/88H, Ctrl 89H/8AH, Alt 8BH/8CH.
  std::uint8_t base = mod == Shift ? 0x87 : mod == Ctrl ? 0x89 : mod == Alt ? 0x8B : 0x85;
  return Key::Ext(static_cast<std::uint8_t>(base + n - 11));
}

// The key of a letter final (arrows, Home, End, F1-F4), 0 when none.
std::uint8_t CursorScan(char final) {
  switch (final) {
    case 'A': return scan::Up;
    case 'B': return scan::Down;
    case 'C': return scan::Right;
    case 'D': return scan::Left;
    case 'H': return scan::Home;
    case 'F': return scan::End;
    case 'E': return 0x4C;  // keypad 5
    default: return 0;
  }
}

// Alt and a letter or digit, as the PC reports it.
std::optional<Key> AltChar(char c) {
  static constexpr std::string_view rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr std::uint8_t starts[] = {0x10, 0x1E, 0x2C};
  char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  for (int r = 0; r < 3; ++r) {
    auto at = rows[r].find(u);
    if (at != std::string_view::npos) return Key::Ext(static_cast<std::uint8_t>(starts[r] + at));
  }
  if (c >= '1' && c <= '9') return Key::Ext(static_cast<std::uint8_t>(0x78 + (c - '1')));
  if (c == '0') return Key::Ext(0x81);
  return std::nullopt;
}

// The key of a "ESC [ n ~" sequence (VT220 and rxvt numbering), or nullopt.
std::optional<Key> TildeKey(int n, Mod mod) {
  switch (n) {
    case 1: case 7: return Key::Ext(scan::Home);
    case 2: return Key::Ext(scan::Ins);
    case 3: return Key::Ext(scan::Del);
    case 4: case 8: return Key::Ext(scan::End);
    case 5: return Key::Ext(scan::PgUp);
    case 6: return Key::Ext(scan::PgDn);
    case 11: case 12: case 13: case 14: case 15: return FKey(n - 10, mod);
    case 17: case 18: case 19: case 20: case 21: return FKey(n - 11, mod);
    case 23: case 24: return FKey(n - 12, mod);
    // rxvt: Shift-F3 .. Shift-F10
    case 25: case 26: return FKey(n - 22, Shift);
    case 28: case 29: return FKey(n - 23, Shift);
    case 31: case 32: case 33: case 34: return FKey(n - 24, Shift);
    default: return std::nullopt;
  }
}

// Whether c ends a sequence: a final byte, or '$' (rxvt's shifted keys).
bool IsFinal(std::uint8_t c) { return c == '$' || (c >= 0x40 && c <= 0x7E); }
// Whether c stands inside a sequence: a parameter or an intermediate byte.
bool IsInside(std::uint8_t c) { return c >= 0x20 && c <= 0x3F; }

}  // namespace

void KeyDecoder::feed(std::string_view bytes) { buffer_.append(bytes); }

void KeyDecoder::dropJunk() {
  std::size_t i = 0;
  while (junk_ && i < buffer_.size()) {
    const auto c = static_cast<std::uint8_t>(buffer_[i]);
    if (IsFinal(c)) {
      ++i;  // the final byte goes with the junk
      junk_ = false;
    } else if (IsInside(c)) {
      ++i;
    } else {
      junk_ = false;  // not part of a sequence: a key of its own
    }
  }
  buffer_.erase(0, i);
}

void KeyDecoder::drain() {
  while (!buffer_.empty()) {
    if (junk_) {
      dropJunk();
      continue;
    }
    std::size_t used = 0;
    Key key;
    Result r = decode(buffer_, used, key);
    if (r == Result::NeedMore) {
      if (!flushing_) return;
      // Taken as it stands: the first byte on its own (Esc, or a broken character).
      r = buffer_[0] == Esc ? Result::Key : Result::Skip;
      key = Key::Char(27);
      used = 1;
    }
    buffer_.erase(0, used);
    if (r == Result::Key) ready_.push_back(key);
    if (r == Result::Junk) junk_ = true;
  }
}

std::optional<Key> KeyDecoder::next() {
  drain();
  if (ready_.empty()) return std::nullopt;
  Key k = ready_.front();
  ready_.pop_front();
  return k;
}

void KeyDecoder::flush() {
  flushing_ = true;
  drain();
  flushing_ = false;
  junk_ = false;  // nothing came for a while: the overlong sequence is over
}

KeyDecoder::Result KeyDecoder::decode(std::string_view b, std::size_t& used, Key& key) const {
  auto c = static_cast<std::uint8_t>(b[0]);
  if (c == Esc) return decodeEscape(b, used, key);
  if (c < 0x20 || c == 0x7F) {
    used = 1;
    if (c == 0) return Result::Skip;
    key = Key::Char(c == 0x7F ? 8 : c);
    return Result::Key;
  }
  return decodeText(b, used, key);
}

KeyDecoder::Result KeyDecoder::decodeText(std::string_view b, std::size_t& used, Key& key) const {
  auto c = static_cast<std::uint8_t>(b[0]);
  used = 1;
  if (c < 0x80) {
    key = Key::Char(c);
    return Result::Key;
  }
  char32_t u = c;
  if (utf8_) {
    std::size_t n = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (c >= 0xF8) n = 0;
    if (n == 0) return Result::Skip;  // not the start of a character
    u = c & (0x3F >> (n - 1));
    for (std::size_t i = 1; i < n; ++i) {
      if (i >= b.size()) return Result::NeedMore;
      auto t = static_cast<std::uint8_t>(b[i]);
      if ((t & 0xC0) != 0x80) return Result::Skip;  // broken: drop the lead byte
      u = (u << 6) | (t & 0x3F);
    }
    used = n;
  }
  auto code = UnicodeToCp437(u);
  if (!code || *code < 0x20) return Result::Skip;
  key = Key::Char(*code);
  return Result::Key;
}

KeyDecoder::Result KeyDecoder::decodeEscape(std::string_view b, std::size_t& used, Key& key) const {
  if (b.size() < 2) return Result::NeedMore;
  const char kind = b[1];
  if (kind != '[' && kind != 'O') {
    if (kind != Esc) {
      if (auto alt = AltChar(kind)) {
        used = 2;
        key = *alt;
        return Result::Key;
      }
    }
    used = 1;
    key = Key::Char(27);
    return Result::Key;
  }
  if (kind == 'O') {  // SS3: ESC O [modifier] final
    std::size_t i = 2;
    int mod = 0;
    while (i < b.size() && i < MaxSequence && b[i] >= '0' && b[i] <= '9') mod = WithDigit(mod, b[i++]);
    if (i >= MaxSequence) {
      used = i;
      return Result::Junk;
    }
    if (i >= b.size()) return Result::NeedMore;
    const char f = b[i];
    used = i + 1;
    if (f >= 'P' && f <= 'S') { key = FKey(f - 'P' + 1, ModOf(mod)); return Result::Key; }
    if (std::uint8_t s = CursorScan(f)) { key = Key::Ext(s); return Result::Key; }
    if (f == 'M') { key = Key::Char(13); return Result::Key; }  // keypad Enter
    static constexpr std::string_view pad = "pqrstuvwxyjkmno";
    static constexpr std::string_view padChars = "0123456789*+-./";
    if (auto at = pad.find(f); at != std::string_view::npos) {
      key = Key::Char(static_cast<std::uint8_t>(padChars[at]));
      return Result::Key;
    }
    return Result::Skip;
  }

  // CSI: ESC [ parameters intermediates final; the Linux console's F1-F5 are ESC [ [ A-E.
  if (b.size() < 3) return Result::NeedMore;
  if (b[2] == '[') {
    if (b.size() < 4) return Result::NeedMore;
    used = 4;
    if (b[3] >= 'A' && b[3] <= 'E') { key = FKey(b[3] - 'A' + 1, None); return Result::Key; }
    return Result::Skip;
  }
  std::array<int, 4> params{};
  std::size_t count = 0;
  std::size_t i = 2;
  bool private_ = false;
  for (;; ++i) {
    if (i >= MaxSequence) { used = i; return Result::Junk; }
    if (i >= b.size()) return Result::NeedMore;
    auto c = static_cast<std::uint8_t>(b[i]);
    if (c >= '0' && c <= '9') {
      if (count == 0) count = 1;
      if (count <= params.size()) params[count - 1] = WithDigit(params[count - 1], static_cast<char>(c));
    } else if (c == ';') {
      if (count == 0) count = 1;
      ++count;
    } else if (IsFinal(c)) {
      break;
    } else if (IsInside(c)) {
      private_ = true;  // mouse, focus and other reports: no key of ours
    } else {
      used = i;  // not a sequence after all: drop what came so far
      return Result::Skip;
    }
  }
  used = i + 1;
  const char f = b[i];
  if (private_) return Result::Skip;
  const Mod mod = ModOf(count >= 2 ? params[1] : 0);
  if (f == '~' || f == '^' || f == '$' || f == '@') {
    Mod m = f == '^' ? Ctrl : f == '$' ? Shift : f == '@' ? Ctrl : mod;
    if (auto k = TildeKey(params[0], m)) { key = *k; return Result::Key; }
    return Result::Skip;
  }
  if (f >= 'P' && f <= 'S') { key = FKey(f - 'P' + 1, mod); return Result::Key; }
  if (std::uint8_t s = CursorScan(f)) { key = Key::Ext(s); return Result::Key; }
  if (f == 'Z') { key = Key::Ext(0x0F); return Result::Key; }  // Shift-Tab
  return Result::Skip;
}

std::deque<Key> DecodeKeys(std::string_view bytes, bool utf8) {
  KeyDecoder d(utf8);
  d.feed(bytes);
  std::deque<Key> out;
  while (auto k = d.next()) out.push_back(*k);
  d.flush();
  while (auto k = d.next()) out.push_back(*k);
  return out;
}

}  // namespace plat
