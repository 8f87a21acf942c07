// Text from outside (a file name, a serial number, a cell of a table, a reason a file or a
// database holds) as it may be written to a terminal: no byte of it can move the cursor,
// clear the screen or set the terminal's modes.
#pragma once

#include <string>
#include <string_view>

namespace fp {

// `text` with every control character (00H-1FH, 7FH, and U+0080-U+009F), and every byte that
// is no part of a well-formed UTF-8 character, written as "\xHH"; the rest (printable ASCII,
// UTF-8 letters such as "ü") as it stands. A text with nothing to escape comes back unchanged.
std::string ForTerminal(std::string_view text);

// The same appended to `out`, for listings that build long lines.
void AppendForTerminal(std::string& out, std::string_view text);

}  // namespace fp
