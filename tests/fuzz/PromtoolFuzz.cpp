// Fuzz target of promtool's command layer: any command line of any command, on any order and
// image files, ends with an exit code and no fault.
//
// An input is: the command line (words split at blanks, up to the first line end), then the
// bytes of up to three files, a.dta, B.OBJ and c.obj, each after a line "=====". The first word picks the
// command as it stands, or by its first byte when it is none of them; the files are named at
// the end of the line as the command takes them, and "@0".."@2" in the line name them too.
// Everything runs in a scratch folder of its own; no word may leave it (a "/" is dropped, ".."
// becomes ".").
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/promtool/Commands.h"

namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"a.dta", "B.OBJ", "c.obj"};

struct Command {
  std::vector<std::string> words;  // the command and its sub-command
  std::vector<int> files;          // the files it takes at the end of the line
};
const Command kCommands[] = {
    {{"calc"}, {0}},         {{"list", "order"}, {0}}, {{"list", "image"}, {1}}, {{"check"}, {1, 2}},
    {{"diff"}, {1, 2}},      {{"decode"}, {1}},        {{"--help"}, {}},         {{"--version"}, {}},
    {{"frobnicate"}, {}},
};

// The scratch folder, made once per run and removed at its end; every input runs in it (the
// fuzzer's own folder given back after it) with nothing but its own files.
struct Scratch {
  fs::path dir;
  Scratch() {
    std::string tmpl = (fs::temp_directory_path() / "rzn-fuzz-promtool.XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void empty() const {
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  }
};

Scratch& TheScratch() {
  static Scratch* s = new Scratch;  // removed by the exit handler, not by a static's end
  return *s;
}

std::vector<std::string_view> SplitAt(std::string_view s, std::string_view sep, std::size_t most) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < most) {
    const auto at = s.find(sep);
    if (at == std::string_view::npos) break;
    parts.push_back(s.substr(0, at));
    s.remove_prefix(at + sep.size());
  }
  parts.push_back(s);
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::cout.setstate(std::ios::badbit);  // what the commands print is not looked at
  std::cerr.setstate(std::ios::badbit);
  TheScratch();
  std::atexit([] { delete &TheScratch(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Scratch& scratch = TheScratch();
  scratch.empty();
  const auto input = std::string_view(reinterpret_cast<const char*>(data), size);
  const auto firstLine = input.find('\n');
  auto parts = SplitAt(firstLine == std::string_view::npos ? std::string_view() : input.substr(firstLine), "\n=====\n", 4);
  parts.front() = input.substr(0, firstLine);
  for (std::size_t i = 1; i < parts.size(); ++i) std::ofstream(scratch.dir / kFiles[i - 1], std::ios::binary) << parts[i];

  std::vector<std::string> words;
  std::istringstream line{std::string(parts[0])};
  for (std::string w; line >> w;) {
    std::erase(w, '/');
    for (auto at = w.find(".."); at != std::string::npos; at = w.find("..")) w.erase(at, 1);  // no way up
    if (w.size() == 2 && w[0] == '@' && w[1] >= '0' && w[1] <= '2') w = kFiles[w[1] - '0'];
    words.push_back(w);
  }
  const Command* command = nullptr;
  if (!words.empty())
    for (const auto& c : kCommands)
      if (words[0] == c.words[0]) {
        command = &c;
        break;
      }
  if (!command) {
    command = &kCommands[words.empty() || words[0].empty() ? 0 : static_cast<unsigned char>(words[0][0]) % std::size(kCommands)];
    if (!words.empty()) words.erase(words.begin());
  } else {
    words.erase(words.begin());
  }

  std::vector<std::string> argv{"promtool"};
  argv.insert(argv.end(), command->words.begin(), command->words.end());
  argv.insert(argv.end(), words.begin(), words.end());
  for (int f : command->files) argv.emplace_back(kFiles[f]);
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const fs::path home = fs::current_path();
  fs::current_path(scratch.dir);
  const int code = promtool::Main(static_cast<int>(argv.size()), args.data());
  fs::current_path(home);
  if (code < 0 || code > 5) std::abort();  // promtool's exit codes are 0 to 5
  return 0;
}
