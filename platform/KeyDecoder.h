// Turns the bytes a terminal sends into PC key events: characters (UTF-8 or Latin-1 typed
// text as code page 437), control codes (Return 13, Backspace 8 also for DEL 127, Esc 27,
// Ctrl-C 3) and the escape sequences of xterm, VT220, rxvt and the Linux console for F1-F12
// with Shift, Ctrl or Alt, the arrows, Home, End, PgUp, PgDn, Ins and Del, as extended keys
// with their PC scan codes.
//
// It does no I/O and keeps no time: the caller feeds what it read and, when a lone Esc (or the
// start of a sequence) has waited long enough without more bytes, calls flush().
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Keyboard.h"

namespace plat {

class KeyDecoder {
 public:
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  void feed(std::string_view bytes);
  // The next whole key, if the bytes so far make one.
  std::optional<Key> next();
  // True when the bytes held so far could be the start of a longer sequence (or the rest of
  // an overlong one is still being dropped).
  bool pending() const { return !buffer_.empty() || junk_; }
  // No more bytes came: what is held is taken as it stands (a lone Esc is the Esc key).
  void flush();

 private:
  // Junk: a sequence longer than any key's; it is dropped up to its final byte, also when
  // that comes in a later read.
  enum class Result { Key, Skip, NeedMore, Junk };
  void drain();     // decodes what the buffer holds into ready_
  void dropJunk();  // drops the rest of an overlong sequence from the buffer
  Result decode(std::string_view b, std::size_t& used, Key& key) const;
  Result decodeEscape(std::string_view b, std::size_t& used, Key& key) const;
  Result decodeText(std::string_view b, std::size_t& used, Key& key) const;

  bool utf8_;
  std::string buffer_;
  std::deque<Key> ready_;  // decoded, not yet taken
  bool flushing_ = false;
  bool junk_ = false;  // the rest of an overlong sequence is being dropped
};

// All keys of a byte string, as if nothing more followed (for tests and tools).
std::deque<Key> DecodeKeys(std::string_view bytes, bool utf8 = true);

}  // namespace plat
