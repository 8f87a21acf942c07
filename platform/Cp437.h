// Code page 437, the character set inside the programs, and its mapping to Unicode for the
// terminal: the PC's glyphs for the control codes (smileys, arrows, the note), the accented
// letters, the box and block graphics, the Greek letters and the small square.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// The Unicode character the PC shows for the byte (0 shows as a blank).
char32_t Cp437ToUnicode(std::uint8_t c);

// The byte of a typed character: ASCII as it is, other characters when code page 437 has them
// (not the glyphs of the control codes, which would turn into control keys); nullopt otherwise.
std::optional<std::uint8_t> UnicodeToCp437(char32_t u);

// A stand-in in plain ASCII, for a terminal that cannot show UTF-8.
char Cp437ToAscii(std::uint8_t c);

// UTF-8 of a Unicode character, and of a whole code page 437 text.
std::string Utf8(char32_t u);
std::string Cp437ToUtf8(std::string_view text);
// Code page 437 of a UTF-8 text (a name from the file system); nullopt when the text is not
// UTF-8 or holds a character that code page 437 lacks.
std::optional<std::string> Utf8ToCp437(std::string_view text);

}  // namespace plat
