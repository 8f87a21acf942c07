// Fitting texts into the rows of a screen: wrapped at blanks, or cut from the left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fp {

// The words of text in rows of at most width characters, broken at blanks (the blanks
// between two words on one row stay as they are); a word longer than a row (a long path) is
// broken inside it. No word is lost.
std::vector<std::string> WrapWords(std::string_view text, std::size_t width);

// The text cut from the left to at most width characters, "..." standing for what was cut,
// so that the end of a path (its file name) stays.
std::string CutLeft(std::string_view text, std::size_t width);

// The text cut from the right to at most width characters, "..." standing for what was cut.
std::string CutRight(std::string_view text, std::size_t width);

// How far a transfer is, for the row under its progress marks: "block 131 of 257, about 23 s
// left" (`what` "block", "read", "record"), `done` of `total` finished in `spentMs`.
std::string ProgressText(std::string_view what, int done, int total, std::int64_t spentMs);

// A program's help (--help) for a terminal of 80 columns: every line longer than `width` broken
// at its last blank that fits, its rest indented as the line's text is (past a leading option
// such as "  --radio    the file is ..." the rest stands under "the"). Lines that fit stay as
// they are.
std::string FitHelp(std::string_view text, std::size_t width = 79);

}  // namespace fp
