// "%" formatting of the console's output texts.
#include <cctype>
#include <string>

#include "console/Console.h"

namespace con {
namespace {

constexpr std::size_t MaxFormatted = 255;  // the formatting buffer holds 256 bytes

struct Conversion {
  char justify = 0;   // 0 right, '-' left, '|' centre
  char sign = 0;      // 0, ' ' or '+'
  bool zero = false;
  int width = 0;
  // -1 means no precision was given, since 0 is a real one: "%.0s" writes nothing.
  int precision = -1;
  bool wide = false;  // "l": a 32-bit value
};

std::string Digits(unsigned long long v, unsigned base) {
  // The loop below yields no digit at all for 0.
  if (v == 0) return "0";
  std::string s;
  while (v) {
    s.insert(s.begin(), "0123456789ABCDEF"[v % base]);
    v /= base;
  }
  return s;
}

// A body at or above the width is never cut. With '|' an odd blank goes to the right: "abc" in
// width 6 gets one blank before and two after. Zeros are used only for right justification,
// because the other two return first.
std::string Pad(std::string body, const Conversion& conv, std::size_t signLen) {
  if (static_cast<int>(body.size()) >= conv.width) return body;
  std::size_t missing = static_cast<std::size_t>(conv.width) - body.size();
  if (conv.justify == '-') return body + std::string(missing, ' ');
  if (conv.justify == '|') {
    std::size_t left = missing / 2;
    return std::string(left, ' ') + body + std::string(missing - left, ' ');
  }
  // Zeros go in behind the sign: "%+06d" of 42 has the body "+42" and signLen 1, which gives
  // "+00042".
  if (conv.zero) return body.insert(signLen, missing, '0');
  return std::string(missing, ' ') + body;
}

// A value is cut to 16 bits unless "l" is given: 40000 prints as -25536 with "%d" and as 40000
// with "%u". A text argument counts as 0.
std::string Number(const FmtArg& arg, char letter, const Conversion& conv) {
  long long raw = arg.isText() ? 0 : arg.number();
  std::string sign;
  unsigned long long magnitude;
  if (letter == 'd') {
    long long v = conv.wide ? static_cast<std::int32_t>(raw) : static_cast<std::int16_t>(raw);
    if (v < 0) sign = "-";
    else if (conv.sign) sign = std::string(1, conv.sign);
    magnitude = v < 0 ? static_cast<unsigned long long>(-v) : static_cast<unsigned long long>(v);
  } else {
    magnitude = conv.wide ? static_cast<std::uint32_t>(raw) : static_cast<std::uint16_t>(raw);
  }
  std::string digits = Digits(magnitude, letter == 'o' ? 8 : letter == 'x' ? 16 : 10);
  // Precision is a least count of digits without the sign: "%.4d" of -7 gives "-0007".
  if (conv.precision > static_cast<int>(digits.size()))
    digits.insert(0, static_cast<std::size_t>(conv.precision) - digits.size(), '0');
  return Pad(sign + digits, conv, sign.size());
}

// Precision cuts the text before it is padded, so "%5.2s" of "abc" gives three blanks and "ab". A
// number is written in full here, not cut to 16 bits.
std::string Text(const FmtArg& arg, const Conversion& conv) {
  std::string s = arg.isText() ? std::string(arg.text()) : std::to_string(arg.number());
  if (conv.precision >= 0 && static_cast<int>(s.size()) > conv.precision) s.resize(static_cast<std::size_t>(conv.precision));
  Conversion noZero = conv;
  noZero.zero = false;
  return Pad(std::move(s), noZero, 0);
}

}  // namespace

std::string FormatText(std::string_view format, std::span<const FmtArg> args) {
  std::string out;
  std::size_t next = 0;
  // Static because take returns a reference, which must outlive the call. They stand in when the
  // arguments run out; surplus arguments are ignored.
  static const FmtArg noNumber(0), noText("");
  auto take = [&](bool text) -> const FmtArg& {
    return next < args.size() ? args[next++] : text ? noText : noNumber;
  };

  for (std::size_t i = 0; i < format.size() && out.size() < MaxFormatted; ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    // start keeps the place of the '%', so that an unknown or unfinished conversion can be copied
    // out whole.
    const std::size_t start = i++;
    Conversion conv;
    auto at = [&](char c) { return i < format.size() && format[i] == c; };
    if (at('-') || at('|')) conv.justify = format[i++];
    if (at(' ') || at('+')) conv.sign = format[i++];
    if (at('0')) conv.zero = true, ++i;
    // The limit is applied at each digit, so a long run of digits cannot overflow the int: "999"
    // goes 9, 99, 255.
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
      conv.width = std::min(conv.width * 10 + (format[i++] - '0'), 255);
    if (at('.')) {
      ++i;
      conv.precision = 0;
      while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
        conv.precision = std::min(conv.precision * 10 + (format[i++] - '0'), 255);
    }
    if (at('l') || at('L')) conv.wide = true, ++i;
    if (i >= format.size()) {  // the text ends inside the conversion: written as it stands
      out.append(format.substr(start));
      break;
    }
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
    switch (letter) {
      case '%': out += '%'; break;
      case 'c': out += Pad(std::string(1, static_cast<char>(take(false).number() & 0xFF)), conv, 0); break;
      case 's': out += Text(take(true), conv); break;
      case 'd': case 'u': case 'o': case 'x': out += Number(take(false), letter, conv); break;
      // An unknown letter takes no argument, so the later conversions still get theirs.
      default: out.append(format.substr(start, i - start + 1)); break;
    }
  }
  // The loop tests the length only between conversions, so the last one can run past the limit.
  if (out.size() > MaxFormatted) out.resize(MaxFormatted);
  return out;
}

}  // namespace con
