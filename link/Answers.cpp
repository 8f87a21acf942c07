// What the box sends back: the answer to the read command, and the characters of a wait.
#include "link/BoxProtocol.h"

namespace loadlink {

bool HeaderAnswer::feed(std::uint8_t ch) {
  if (done()) return true;
  if (const int d = HexDigit(ch); d >= 0) {
    // A digit after the low one is added to the low half too, as the box never sends three.
    value_ = low_ ? static_cast<std::uint8_t>(value_ + d) : static_cast<std::uint8_t>(d << 4);
    low_ = true;
  } else if (ch == ' ') {
    bytes_[static_cast<std::size_t>(count_++)] = value_;
    low_ = false;
  } else {  // CR, LF or anything else: the answer starts again
    count_ = 0;
    value_ = 0;
    low_ = false;
  }
  return done();
}

BlockAnswer::State BlockAnswer::feed(std::uint8_t ch) {
  if (state_ != Pending) return state_;
  if (count_ == 0 && digits_ == 0 && (ch == box::CR || ch == box::LF || ch == box::Ready)) return state_;
  const int d = HexDigit(ch);
  if (digits_ < 2 && d >= 0) {
    value_ = static_cast<std::uint8_t>((value_ << 4) | d);
    ++digits_;
  } else if (digits_ == 2 && ch == ' ') {
    bytes_[count_++] = value_;
    digits_ = 0;
    value_ = 0;
    if (count_ == bytes_.size()) state_ = Complete;
  } else {
    state_ = Bad;
  }
  return state_;
}

WaitEnd OnWaitChar(std::uint8_t ch, std::uint8_t expected, bool strict) {
  if (ch == expected) return WaitEnd::GotIt;
  if (strict && (ch == box::BEL || ch == box::Refused)) return WaitEnd::Failed;
  if (ch == box::Prompt && expected == box::Ready) return WaitEnd::Question;
  return WaitEnd::None;
}

}  // namespace loadlink
