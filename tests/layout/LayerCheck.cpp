/*
 * Checks the folders of a source tree against the Layout table of a README: who may include, build
 * with or link whom. ReadLayoutTable turns the table into Rules, ReadTree loads the text of the
 * code files and of CMakeLists.txt, and ForbiddenArrows passes both to a Checker, which returns
 * its findings as Arrows. The Checker goes over the includes first, then collects the library
 * names, then checks the links, because the link pass needs the results of the other two.
 * Everything works on text: neither the preprocessor nor CMake is run. Paths are relative to the
 * top with forward slashes, and the first one or two parts of a path decide its unit.
 */
#include "tests/layout/LayerCheck.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>

namespace layout {
namespace {

namespace fs = std::filesystem;

// Backticks go with the blanks, so a table cell " `burn/` " becomes "burn/". A text of nothing but
// these characters gives "".
std::string Trim(std::string s) {
  const auto first = s.find_first_not_of(" \t`");
  if (first == std::string::npos) return "";
  const auto last = s.find_last_not_of(" \t`");
  return s.substr(first, last - first + 1);
}

// A separator at the very end adds no empty part, while one at the start does: "| a | b |" split
// at '|' gives "", " a ", " b ". An empty text gives no parts at all, so callers that take front()
// must pass something.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) parts.push_back(part);
  return parts;
}

// "order, codeplug, input, platform and what they use" -> the words between commas and "and".
std::vector<std::string> Words(std::string cell) {
  // Remarks go before the commas are split, since a remark may hold commas itself. A bracket that
  // is not closed takes the rest of the cell with it.
  for (auto open = cell.find('('); open != std::string::npos; open = cell.find('('))  // remarks in brackets
    cell.erase(open, cell.find(')', open) == std::string::npos ? std::string::npos : cell.find(')', open) - open + 1);
  // The blanks on both sides keep a name that merely contains "and" whole. "order, codeplug and
  // input/ (x, y)" ends as order, codeplug, input.
  for (auto at = cell.find(" and "); at != std::string::npos; at = cell.find(" and ")) cell.replace(at, 5, ",");
  std::vector<std::string> words;
  for (auto& w : Split(cell, ',')) {
    w = Trim(w);
    if (!w.empty() && w.back() == '/') w.pop_back();
    if (!w.empty()) words.push_back(w);
  }
  return words;
}

// The cast matters: isalnum is undefined for a negative char, which a byte above 127 can be.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// `#include <name>` or `#  include "name"` (blanks anywhere between): the bracket and the name.
bool IncludeOf(const std::string& line, char& bracket, std::string& name) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return false;
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return false;
  i = line.find_first_not_of(" \t", i + 7);
  // "#include_next" and an include through a macro stop here, as what follows "include" is neither
  // bracket nor quote.
  if (i == std::string::npos || (line[i] != '<' && line[i] != '"')) return false;
  bracket = line[i];
  const auto end = line.find(bracket == '<' ? '>' : '"', i + 1);
  // An empty name counts as no include; resolve() relies on this when it looks at the name's first
  // character.
  if (end == std::string::npos || end == i + 1) return false;
  name = line.substr(i + 1, end - i - 1);
  return true;
}

// Every call `command(...)` of a CMakeLists.txt: where it stands and what is between the brackets.
struct Call {
  std::size_t at;
  std::string args;
};
std::vector<Call> CallsOf(const std::string& text, const std::string& command) {
  std::vector<Call> calls;
  for (auto at = text.find(command + "("); at != std::string::npos; at = text.find(command + "(", at + 1)) {
    // Skips a hit inside a longer name: "link_libraries(" also stands in "target_link_libraries(",
    // which is a call of its own.
    if (at > 0 && IsNameChar(text[at - 1])) continue;
    const auto open = at + command.size() + 1;
    // The arguments end at the first closing bracket, or at the end of the text when there is
    // none.
    const auto close = text.find(')', open);
    calls.push_back({at, text.substr(open, close == std::string::npos ? std::string::npos : close - open)});
  }
  return calls;
}

// The lines of a source file as the preprocessor sees them: a line ending in "\\" joined with the
// next, comments (also between "#" and "include") turned into a blank; each with the number of
// its first line.
std::vector<std::pair<int, std::string>> LogicalLines(const std::string& text) {
  std::vector<std::pair<int, std::string>> out;
  std::string cur;
  // `number` counts physical lines and `first` remembers where the current logical line began. "a
  // \", "b", "c" on three lines give (1, "a b") and (3, "c").
  int first = 1, number = 1;
  bool inBlock = false, inString = false;
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (inBlock) {
      if (c == '*' && next == '/') inBlock = false, ++i, cur += ' ';
      else if (c == '\n') ++number;
      continue;
    }
    // Handles both line endings: the backslash is dropped together with "\n" or "\r\n", and
    // nothing is put between the joined halves.
    if (c == '\\' && (next == '\n' || (next == '\r' && i + 2 < text.size() && text[i + 2] == '\n'))) {
      i += next == '\r' ? 2 : 1;
      ++number;
      continue;
    }
    if (c == '\n') {
      out.emplace_back(first, cur);
      cur.clear();
      first = ++number;
      // Quotes are forgotten at the line end, so a lone apostrophe, as in the text of an #error,
      // cannot hide the comments of later lines.
      inString = false;
      continue;
    }
    if (!inString && c == '/' && next == '*') {
      inBlock = true;
      ++i;
      continue;
    }
    // Stops just before the line end, so that the next round closes the logical line as usual.
    if (!inString && c == '/' && next == '/') {
      while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
      continue;
    }
    if (c == '"' || (c == '\'' && !inString)) {
      if (!inString) inString = true, quote = c;
      else if (c == quote) inString = false;
    }
    cur += c;
  }
  if (!cur.empty()) out.emplace_back(first, cur);
  return out;
}

// Counts from 1; `at` must not lie beyond the end of the text.
int LineAt(const std::string& text, std::size_t at) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

}  // namespace

// Works in two passes: the first collects the rows, the second resolves their words, because
// whether a word is a folder is known only once the whole table is read. Rows must stand in order
// from the lowest library up, since a row may name just the rows above it.
Rules ReadLayoutTable(std::string_view readme) {
  Rules rules;
  std::istringstream in{std::string(readme)};
  std::string line;
  bool inLayout = false;
  std::map<std::string, std::vector<std::string>> named;
  std::set<std::string> whatTheyUse, allAbove;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A "## " heading opens or closes the section. Deeper headings such as "### " do not match and
    // leave it open.
    if (line.rfind("## ", 0) == 0) inLayout = line == "## Layout";
    if (!inLayout || line.rfind("| `", 0) != 0) continue;
    const auto cells = Split(line, '|');  // "", folder, holds, may use
    if (cells.size() < 3) continue;
    std::string folder = Trim(cells[1]);
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    // Rows of test and benchmark folders have two columns and go to alsoUse. They do not become
    // folders of the table, so the order rule below does not touch them.
    if (folder.rfind("tests/", 0) == 0 || folder.rfind("bench/", 0) == 0) {  // "| `tests/x/` | also uses |"
      for (const auto& w : Words(cells[2])) rules.alsoUse[folder].insert(w);
      continue;
    }
    if (cells.size() < 4) continue;
    rules.folders.push_back(folder);
    // Two phrases are not names but switches for the whole row: "what they use" adds the uses of
    // the folders named beside it, "the libraries above" adds the earlier rows. They are noted
    // here and applied in the second pass.
    for (const auto& w : Words(cells[3])) {
      if (w == "what they use") whatTheyUse.insert(folder);
      else if (w.rfind("the libraries above", 0) == 0) allAbove.insert(folder);
      else named[folder].push_back(w);
    }
  }
  std::set<std::string> above;
  for (const auto& folder : rules.folders) {
    auto& uses = rules.mayUse[folder];
    uses.insert(folder);
    if (allAbove.count(folder)) uses.insert(above.begin(), above.end());
    for (const auto& w : named[folder]) {
      const bool isFolder = std::find(rules.folders.begin(), rules.folders.end(), w) != rules.folders.end();
      if (!isFolder) continue;  // the C++ library, ncursesw, termios, nothing, ...
      // A folder enters `above` after its own row is done, so naming itself or a later row is a
      // fault and grants nothing. This keeps the table free of cycles, apart from a folder's use
      // of itself.
      if (!above.count(w)) {
        rules.faults.push_back(folder + "/ names " + w + "/, which is not above it in the table");
        continue;
      }
      uses.insert(w);
      // The named folder stands above, so its set is already complete. With promcalc using order,
      // a row burn saying "promcalc and what they use" gets burn, promcalc and order; without the
      // phrase it gets burn and promcalc.
      if (whatTheyUse.count(folder)) uses.insert(rules.mayUse[w].begin(), rules.mayUse[w].end());
    }
    above.insert(folder);
  }
  return rules;
}

Tree ReadTree(const fs::path& top) {
  Tree tree;
  for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
    const auto name = it->path().filename().string();
    // Build output and hidden folders are not entered, at whatever depth they stand; otherwise
    // generated code would be judged like source.
    if (it->is_directory() && (name.rfind("build", 0) == 0 || name.front() == '.')) {
      it.disable_recursion_pending();
      continue;
    }
    const auto ext = it->path().extension();
    // Every file the compiler may read: sources, headers and pieces included by them (.inc ...).
    static const std::set<std::string> Code = {".h", ".hh", ".hpp", ".hxx", ".cpp", ".cc", ".cxx", ".c",
                                               ".inc", ".ipp", ".tpp", ".def"};
    if (!it->is_regular_file() || !(Code.count(ext.string()) || name == "CMakeLists.txt")) continue;
    std::ifstream f(it->path(), std::ios::binary);
    std::ostringstream text;
    text << f.rdbuf();
    // The forward slashes of generic_string() are what Split and the prefix tests of the Checker
    // expect.
    tree[fs::relative(it->path(), top).generic_string()] = text.str();
  }
  return tree;
}

namespace {

// The place a path belongs to: "burn", "tests/burn", "tests", "bench/decode".
std::string UnitOf(const std::string& path) {
  // Two parts are not enough for a test unit: "tests/a.cpp" belongs to "tests", "tests/burn/a.cpp"
  // to "tests/burn". A file at the top is its own unit, so the top CMakeLists.txt gives
  // "CMakeLists.txt".
  const auto parts = Split(path, '/');
  if (parts.size() >= 3 && (parts[0] == "tests" || parts[0] == "bench")) return parts[0] + "/" + parts[1];
  return parts.front();
}

// Holds the state of one check. The tree and the rules are kept by reference and must outlive it.
class Checker {
 public:
  Checker(const Tree& tree, const Rules& rules) : tree_(tree), rules_(rules) {
    for (const auto& f : rules.folders) deep_[f] = Closure(f);
  }

  // Meant for one call per Checker: the findings gather in arrows_, so a second call would return
  // the first ones again.
  std::vector<Arrow> run() {
    std::set<std::string> unlisted;
    for (const auto& [path, text] : tree_) {
      const std::string unit = UnitOf(path);
      // Any folder of code, with a CMakeLists.txt or without (headers alone make a tunnel).
      if (path.find('/') != std::string::npos && unit.find('/') == std::string::npos && !known(unit) &&
          unlisted.insert(unit).second)
        report(path, 0, unit, "", unit + "/ has no row in the README's Layout table");
    }
    for (const auto& [path, text] : tree_) {
      // In a CMakeLists.txt "#" starts a comment, not a directive, so it stays out of the include
      // pass.
      if (path == "CMakeLists.txt" || path.ends_with("/CMakeLists.txt")) continue;
      checkIncludes(path, text);
    }
    // Needs a pass of its own, because a folder may link a library whose CMakeLists.txt comes
    // later in path order.
    findLibraries();
    for (const auto& [path, text] : tree_)
      if (path.ends_with("CMakeLists.txt")) checkLinks(path, text);
    return arrows_;
  }

 private:
  bool isFolder(const std::string& f) const { return rules_.mayUse.count(f) > 0; }
  bool known(const std::string& unit) const {
    return isFolder(unit) || unit == "tests" || unit == "bench" || unit.rfind("tests/", 0) == 0 ||
           unit.rfind("bench/", 0) == 0;
  }

  // Follows mayUse to its end. The check on insert is what ends the recursion, since a folder's
  // set holds the folder itself. A name without an entry in mayUse would make at() throw;
  // ReadLayoutTable gives one to each folder it lists.
  std::set<std::string> Closure(const std::string& f) const {
    std::set<std::string> all;
    std::function<void(const std::string&)> add = [&](const std::string& g) {
      if (!all.insert(g).second) return;
      for (const auto& h : rules_.mayUse.at(g)) add(h);
    };
    add(f);
    return all;
  }

  // The folder a test or benchmark folder stands for: tests/promtool is the tests of tools/promtool.
  std::string testedFolder(const std::string& name) const {
    // Tries the name as a folder of the table, then as a subfolder, taking the first row that has
    // files below it. For "promtool" with files in tools/promtool/ the answer is "tools"; "" means
    // that nothing fits.
    if (isFolder(name)) return name;
    for (const auto& f : rules_.folders)
      for (const auto& [path, text] : tree_)
        if (path.rfind(f + "/" + name + "/", 0) == 0) return f;
    return "";
  }

  // Whether `from` may include or link something of `to` (both units).
  bool allowed(const std::string& from, const std::string& to) const {
    if (from == to) return true;
    if (!known(to)) return false;  // a folder without a row is no way around the table
    if (!known(from)) return true;  // a folder without a row is reported as such
    const bool toTests = to == "tests" || to.rfind("tests/", 0) == 0;
    const bool toBench = to == "bench" || to.rfind("bench/", 0) == 0;
    // Looks at the row itself, not at deep_: a folder must be granted what it uses directly, even
    // if a folder it uses reaches it too. Tests and benchmarks get the deep set instead.
    if (isFolder(from)) return isFolder(to) && rules_.mayUse.at(from).count(to);
    if (from == "bench") return !toTests;  // what the benchmarks share
    if (from.rfind("bench/", 0) == 0) {
      if (toTests) return false;
      // "bench/" and "tests/" are both six characters long, so substr(6) leaves the bare name.
      // Another benchmark's folder is open if the folder it measures is within reach.
      if (toBench) return to == "bench" || testedUses(from.substr(6), testedFolder(to.substr(6)));
      return testedUses(from.substr(6), to);
    }
    if (toBench) return false;
    if (from == "tests" || from == "tests/e2e" || from == "tests/fuzz" || from == "tests/layout") return true;
    const std::string name = from.substr(6);
    // An extra grant brings along everything the granted folder uses. For another test folder, the
    // folder it tests is what must be covered. Without a match the ordinary rule below decides.
    if (const auto also = rules_.alsoUse.find(from); also != rules_.alsoUse.end())
      for (const auto& f : also->second)
        if (isFolder(f) && deep_.at(f).count(toTests ? testedFolder(to.substr(6)) : to)) return true;
    if (!toTests) return testedUses(name, to);
    if (to == "tests") return true;
    return testedUses(name, testedFolder(to.substr(6)));
  }

  // A test folder uses its folder, everything that folder uses, the simulated devices and the
  // rigs tests and benchmarks share.
  bool testedUses(const std::string& name, const std::string& to) const {
    const std::string folder = testedFolder(name);
    // A name that stands for no folder gets nothing here, not even sim or testkit.
    if (folder.empty() || to.empty()) return false;
    return deep_.at(folder).count(to) > 0 || to == "sim" || to == "testkit";
  }

  // A top folder of the tree: one of the table, tests, bench, or any other that holds files
  // (a folder without a row is reported, and so is every include of it).
  bool isProjectTop(const std::string& first) const {
    if (isFolder(first) || first == "tests" || first == "bench") return true;
    for (const auto& [path, text] : tree_)
      if (path.rfind(first + "/", 0) == 0) return true;
    return false;
  }

  void report(const std::string& file, int line, const std::string& from, const std::string& to, const std::string& what) {
    arrows_.push_back({file, line, from, to, what});
  }

  void checkIncludes(const std::string& path, const std::string& text) {
    const std::string from = UnitOf(path);
    // Names defined as a file name ("#define H "promcalc/x.h""), for an include through them.
    std::map<std::string, std::string> macros;
    for (const auto& [number, line] : LogicalLines(text)) {
      const std::size_t hash = line.find_first_not_of(" \t");
      if (hash == std::string::npos || line[hash] != '#') continue;
      std::istringstream words(line.substr(hash + 1));
      std::string define, macro, value;
      if (words >> define >> macro >> value && define == "define") macros[macro] = value;
    }
    for (const auto& [number, original] : LogicalLines(text)) {
      std::string line = original;
      // "#include NAME": the file name the macro stands for.
      const std::size_t hash = line.find_first_not_of(" \t");
      if (hash != std::string::npos && line[hash] == '#') {
        const std::size_t inc = line.find("include", hash);
        // "include" must be the first word after "#", so a line like "#define include" is left
        // alone.
        if (inc != std::string::npos && line.find_first_not_of(" \t", hash + 1) == inc) {
          std::string rest = line.substr(inc + 7);
          const std::size_t b = rest.find_first_not_of(" \t");
          if (b != std::string::npos && rest[b] != '<' && rest[b] != '"') {
            std::string macro = rest.substr(b);
            while (!macro.empty() && (macro.back() == ' ' || macro.back() == '\t' || macro.back() == '\r')) macro.pop_back();
            if (const auto m = macros.find(macro); m != macros.end()) line = "#include " + m->second;
          }
        }
      }
      char bracket = 0;
      std::string name;
      if (!IncludeOf(line, bracket, name)) continue;
      const std::string target = resolve(path, bracket == '"', name);
      if (target.empty()) continue;
      const std::string to = UnitOf(target);
      // Noted whether allowed or not: checkLinks later asks which units the files beside a link
      // really include.
      included_[path].insert(to);
      if (!allowed(from, to))
        report(path, number, from, to, path + ":" + std::to_string(number) + " includes " + name + ": " + from +
                                           "/ may not use " + to + "/");
    }
  }

  // The tree path an include names, or "" when it is not the project's.
  std::string resolve(const std::string& path, bool quoted, const std::string& name) const {
    if (quoted) {
      // A quoted name is looked for beside the including file first: "../order/x.h" in burn/a.cpp
      // becomes "order/x.h". A name starting with a dot can mean nothing else, so it is returned
      // even when the tree has no such file.
      const auto beside = (fs::path(path).parent_path() / name).lexically_normal().generic_string();
      if (beside.rfind("..", 0) == 0) return "";  // outside the tree
      if (tree_.count(beside) || name.front() == '.') return beside;
    }
    const auto fromTop = fs::path(name).lexically_normal().generic_string();
    const auto first = Split(fromTop, '/').front();
    // A name without a folder, such as "vector", or with a foreign one, such as "sys/types.h", is
    // not the project's. The file need not be in the tree; a known top folder is enough, with
    // either kind of bracket.
    if (fromTop.find('/') == std::string::npos || !isProjectTop(first)) return "";
    return fromTop;
  }

  void findLibraries() {
    for (const auto& [path, text] : tree_) {
      if (!path.ends_with("CMakeLists.txt")) continue;
      for (const char* command : {"rzn_library", "add_library"})
        for (const auto& call : CallsOf(text, command)) {
          std::istringstream words(call.args);
          std::string name;
          if (words >> name) libraries_[name] = UnitOf(path);
        }
    }
  }

  void checkLinks(const std::string& path, const std::string& text) {
    const std::string from = UnitOf(path);
    const std::string dir = path == "CMakeLists.txt" ? "" : path.substr(0, path.size() - std::string("CMakeLists.txt").size());
    // The unit itself is included from the start, so linking a library of the same folder is not
    // called needless.
    std::set<std::string> includedHere{from};
    // `dir` ends in a slash, or is empty for the top, so this takes in the files of subfolders too
    // but not those of a folder whose name merely begins alike.
    for (const auto& [file, units] : included_)
      if (file.rfind(dir, 0) == 0) includedHere.insert(units.begin(), units.end());
    const std::string top = "${PROJECT_SOURCE_DIR}/";
    for (auto at = text.find(top); at != std::string::npos; at = text.find(top, at + 1)) {
      auto end = at + top.size();
      while (end < text.size() && (IsNameChar(text[end]) || text[end] == '.' || text[end] == '/' || text[end] == '-')) ++end;
      const std::string used = text.substr(at + top.size(), end - at - top.size());
      const auto ext = fs::path(used).extension();
      if (used.empty()) continue;  // the top itself, in a pattern
      if (!(ext.empty() || ext == ".h" || ext == ".cpp" || ext == ".cc")) continue;  // a fixture, not code
      // The added "/-" stands for some file in the folder: "tests/burn" alone would give the unit
      // "tests", "tests/burn/-" gives "tests/burn".
      const std::string to = UnitOf(ext.empty() ? used + "/-" : used);  // a folder as the place of its files
      if (!allowed(from, to)) {
        const int line = LineAt(text, at);
        report(path, line, from, to, path + ":" + std::to_string(line) + " builds with " + used + ": " + from +
                                         "/ may not use " + to + "/");
      }
    }
    // An include path into another folder opens all its headers: checked as an include of it.
    for (const char* command : {"target_include_directories", "include_directories"})
      for (const auto& call : CallsOf(text, command)) {
        std::istringstream words(call.args);
        for (std::string word; words >> word;) {
          // Stays empty for words that are no path from a known base, such as PRIVATE or the
          // target's name. In burn/, "${CMAKE_CURRENT_SOURCE_DIR}/../order" becomes "order".
          std::string rel;
          for (const std::string base : {"${CMAKE_CURRENT_SOURCE_DIR}", "${CMAKE_CURRENT_LIST_DIR}"})
            if (word.rfind(base, 0) == 0) rel = (fs::path(dir) / word.substr(base.size() + (word.size() > base.size() ? 1 : 0))).lexically_normal().generic_string();
          if (word.rfind(top, 0) == 0) rel = fs::path(word.substr(top.size())).lexically_normal().generic_string();
          while (!rel.empty() && rel.back() == '/') rel.pop_back();
          if (rel.empty() || rel == "." || rel.rfind("..", 0) == 0) continue;
          const std::string to = UnitOf(rel + "/-");
          if (!allowed(from, to)) {
            const int line = LineAt(text, call.at);
            report(path, line, from, to, path + ":" + std::to_string(line) + " puts " + rel + " on the include path: " +
                                             from + "/ may not use " + to + "/");
          }
        }
      }
    std::vector<Call> calls = CallsOf(text, "target_link_libraries");
    for (auto& c : CallsOf(text, "rzn_fuzz_target")) calls.push_back(c);
    std::vector<Call> every = CallsOf(text, "link_libraries");  // every target of the folder at once
    // link_libraries names no target, so a "-" takes that place; the loop below drops the first
    // word of every call.
    for (auto& c : every) c.args = "- " + c.args;
    calls.insert(calls.end(), every.begin(), every.end());
    for (const auto& call : calls) {
      const int line = LineAt(text, call.at);
      std::string args = call.args;
      // $<BUILD_INTERFACE:promcalc>, $<$<CONFIG:Debug>:decode>: the names inside count as links.
      for (char& ch : args)
        if (ch == '$' || ch == '<' || ch == '>' || ch == ':' || ch == ',' || ch == ';') ch = ' ';
      std::istringstream words(args);
      std::string word;
      words >> word;  // the target
      while (words >> word) {
        const auto lib = libraries_.find(word);
        // Words such as PRIVATE, CONFIG or an outside library are not in the map and are passed
        // over.
        if (lib == libraries_.end()) continue;
        const std::string& to = lib->second;
        const std::string where = path + ":" + std::to_string(line) + " links " + word;
        // A forbidden link is reported as such. An allowed one is reported too when a folder of
        // the table includes nothing of the library's unit; tests and benchmarks are spared this
        // second check.
        if (!allowed(from, to)) report(path, line, from, to, where + ": " + from + "/ may not use " + to + "/");
        else if (isFolder(from) && !includedHere.count(to))
          report(path, line, from, to, where + ", but nothing beside it includes anything of " + to + "/");
      }
    }
  }

  const Tree& tree_;
  const Rules& rules_;
  // Folder -> everything it reaches through the table, itself included.
  std::map<std::string, std::set<std::string>> deep_;
  std::map<std::string, std::set<std::string>> included_;  // file -> units it includes
  std::map<std::string, std::string> libraries_;            // library -> unit
  std::vector<Arrow> arrows_;
};

}  // namespace

// The findings come in the order of the passes: folders without a row, includes, then builds and
// links. Faults in the table itself are not among them; they stay in rules.faults for the caller
// to look at.
std::vector<Arrow> ForbiddenArrows(const Tree& tree, const Rules& rules) { return Checker(tree, rules).run(); }

}  // namespace layout
