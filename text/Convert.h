// Text-to-number and hexadecimal helpers, shared by the screens, the order file and the
// calculation. None of them touches a screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fp {

// ValuErr's conversion: the text cut to 10 characters, every blank counted as "0", converted
// as a decimal number. Gives false (and 0) when the text does not convert; the field-input
// unit's ValuErr then also writes " ValuErr " at the cursor, and code without a screen (the
// calculation, the order file reader) reports the mark through its own channel.
bool ValuErrConvert(std::string_view text, double& out);

std::uint8_t HexValue(char c);
std::string HexByte(std::uint8_t b);
bool BitSet(std::uint16_t word, int bit);

// The decimal-number test of the field editor and ValuErr: optional sign, digits, optional
// point with fraction, optional exponent, nothing else. Empty text does not convert.
bool ParseDecimal(std::string_view text, double& out);

}  // namespace fp
