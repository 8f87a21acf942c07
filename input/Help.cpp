// The help display: one line of HELP.DAT over the title and rule rows, until a key.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "input/Inputs.h"
#include "platform/Cp437.h"
#include "platform/Files.h"

namespace fp {

namespace {

constexpr std::size_t MaxHelpLine = 255;
constexpr std::string_view HelpFileName = "HELP.DAT";

struct Lookup {
  bool opened = false;
  bool found = false;
  std::string text;
};

// The text of the first line that starts with `key`, reading at most MaxHelpLine characters
// of each line; any bytes may stand in the file.
Lookup FindHelpLine(const std::string& path, std::string_view key) {
  Lookup result;
  std::ifstream in(path, std::ios::binary);
  if (!in) return result;
  result.opened = true;
  auto matched = [&](const std::string& line) {
    result.found = true;
    result.text = line.substr(key.size());
    return result;
  };
  std::string line;
  std::size_t length = 0;  // characters of the line so far, kept or not
  char last = 0;
  auto lineEnded = [&]() -> bool {
    // A CR right before the LF belongs to the line end.
    if (last == '\r' && length <= MaxHelpLine) line.pop_back();
    bool match = line.size() >= key.size() && std::string_view(line).substr(0, key.size()) == key;
    return match;
  };
  std::istreambuf_iterator<char> it(in), end;
  for (; it != end; ++it) {
    char c = *it;
    if (c == '\n') {
      if (lineEnded()) return matched(line);
      line.clear();
      length = 0;
      last = 0;
      continue;
    }
    if (length < MaxHelpLine) line.push_back(c);
    ++length;
    last = c;
  }
  if (length > 0 && lineEnded()) return matched(line);
  return result;
}

}  // namespace

std::string Inputs::DefaultHelpDataDir() {
  std::string bin = plat::ProgramDirectory();
  return bin.empty() ? std::string() : bin + "/../share/rzn6000";
}

std::vector<std::string> Inputs::HelpFilePlaces() const {
  std::vector<std::string> places{std::string(HelpFileName)};
  for (const std::string* dir : {&helpDataDir, &helpPackageDir})
    if (!dir->empty()) places.push_back(*dir + "/" + std::string(HelpFileName));
  return places;
}

Inputs::HelpLookup Inputs::LookUpHelp(int helpNo) const {
  char key[8];
  std::snprintf(key, sizeof key, "%03d=", std::clamp(helpNo, 0, 255));
  for (const std::string& place : HelpFilePlaces()) {
    auto path = plat::FindFile(place);
    if (!path) continue;
    Lookup found = FindHelpLine(*path, key);
    if (!found.opened) continue;
    // The first readable file decides, also when it has no such entry.
    return {found.found ? found.text : std::string(NoHelpText), true};
  }
  return {std::string(NoHelpText), false};
}

std::string Inputs::HelpText(int helpNo) const { return LookUpHelp(helpNo).text; }

std::string Inputs::HelpFileMissingText() const {
  std::string text = "HELP.DAT not found in .";  // the current directory first
  for (const std::string& place : HelpFilePlaces()) {
    if (place == HelpFileName) continue;
    const std::string dir = std::filesystem::path(place).parent_path().lexically_normal().string();
    text += ", " + plat::Utf8ToCp437(dir).value_or(dir);
  }
  return text;
}

void Inputs::ShowHelp(int helpNo) {
  HelpLookup help = LookUpHelp(helpNo);
  std::string text = help.text;
  // Without any HELP.DAT every field shows the text of a missing entry: the first time, the
  // second row says where the file was looked for.
  if (!help.fileRead && !helpFileMissingShown_) {
    helpFileMissingShown_ = true;
    text = text + "@" + HelpFileMissingText().substr(0, plat::Screen::Cols);
  }
  plat::Screen& s = m_.screen;
  const int row = s.row(), col = s.col();
  s.setWindow(0, 0, 1, plat::Screen::Cols - 1);
  s.clear();

  // The cursor wraps only when the next character comes, so a text that fills both rows
  // exactly stays visible; a longer one scrolls inside the window.
  int r = 0, c = 0;
  auto nextRow = [&] {
    c = 0;
    if (r == 1) s.scrollUp(); else ++r;
  };
  auto clearRest = [&] {
    for (int x = c; x < plat::Screen::Cols; ++x) s.setCell(r, x, plat::Cell{' ', s.attr()});
  };
  for (char ch : text) {
    if (ch == '@') {
      clearRest();
      nextRow();
      continue;
    }
    if (c == plat::Screen::Cols) nextRow();
    s.setCell(r, c++, plat::Cell{static_cast<std::uint8_t>(ch), s.attr()});
  }
  clearRest();
  s.gotoRC(r, std::min(c, plat::Screen::Cols - 1));

  // An extended key arrives as one event here; its second code (the scan code) is the one
  // that stays in AnswerKey, as when both codes of the pair are read.
  plat::Key key = m_.readKey();
  AnswerKey = static_cast<char>(key.code);

  s.clear();
  PutText(1, 1, TitleLine.view());
  s.gotoRC(1, 0);
  DrawRule();
  s.resetWindow();
  s.gotoRC(row, col);
}

}  // namespace fp
