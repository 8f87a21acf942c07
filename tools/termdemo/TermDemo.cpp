// A small program on the real terminal: draws a screen of PC characters and colours and
// shows each key it reads, until q; ! runs a child program with the terminal handed over. The terminal's end-to-end test drives it in tmux; it is
// also a quick way to see what a terminal sends for a key.
//
//   termdemo [--pidfile FILE]
#include <cstdio>
#include <fstream>
#include <string>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Terminal.h"

namespace {

// The name of an extended key as the keyboard shows it ("F1", "Shift-F3", "PgUp"), or "".
std::string ExtendedKeyName(std::uint8_t code) {
  namespace scan = plat::scan;
  constexpr int FunctionKeys = 10;
  const struct {
    std::uint8_t first;
    const char* prefix;
  } rows[] = {{scan::F1, ""}, {scan::ShiftF1, "Shift-"}, {scan::CtrlF1, "Ctrl-"}, {scan::AltF1, "Alt-"}};
  for (const auto& r : rows)
    if (code >= r.first && code < r.first + FunctionKeys) return r.prefix + ("F" + std::to_string(code - r.first + 1));
  const struct {
    std::uint8_t code;
    const char* name;
  } keys[] = {{scan::Home, "Home"}, {scan::Up, "Up"},     {scan::PgUp, "PgUp"}, {scan::Left, "Left"},
              {scan::Right, "Right"}, {scan::End, "End"}, {scan::Down, "Down"}, {scan::PgDn, "PgDn"},
              {scan::Ins, "Ins"},   {scan::Del, "Del"}};
  for (const auto& k : keys)
    if (k.code == code) return k.name;
  return "";
}

// "F1 (ext 3B)", "char 65".
std::string Describe(plat::Key k) {
  char buf[64];
  if (k.extended) {
    std::snprintf(buf, sizeof buf, "ext %02X", k.code);
    const std::string name = ExtendedKeyName(k.code);
    return name.empty() ? std::string(buf) : name + " (" + buf + ")";
  }
  std::snprintf(buf, sizeof buf, "char %d", k.code);
  return buf;
}

void Row(plat::Screen& s, int row, std::uint8_t attr, const std::string& text) {
  s.setAttr(attr);
  s.gotoRC(row, 0);
  s.clearToEol();
  s.write(text);
}

extern "C" char** environ;

// A child that writes a line and waits a little; Ctrl-C while it runs ends the child only.
void RunChild() {
  char sh[] = "/bin/sh", c[] = "-c", script[] = "echo child running; sleep 1";
  char* args[] = {sh, c, script, nullptr};
  pid_t pid;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, args, environ) == 0) {
    int status;
    while (waitpid(pid, &status, 0) < 0) {
    }
  }
}

int Run(plat::Machine& m) {
  plat::Screen& s = m.screen;
  s.setAttr(plat::MakeAttr(15, 1));
  s.clear();
  Row(s, 0, plat::MakeAttr(15, 1), "RZN6000 terminal check");
  Row(s, 1, plat::MakeAttr(15, 1), "Box \xC9\xCD\xBB\xBA\xC8\xBC Blocks \xDB\xDC\xDF\xB0\xB1\xB2 Arrows \x18\x19\x1A\x1B Square \xFE Text \x81\xE1\x9C");
  Row(s, 2, plat::MakeAttr(0, 7), "Black on light grey");
  Row(s, 3, plat::MakeAttr(14, 4, true), "Blinking yellow on red");
  s.setAttr(plat::MakeAttr(15, 1));
  s.gotoRC(24, 0);
  s.write("Press keys; q ends.");
  std::string last = "none";
  for (int count = 0;; ++count) {
    Row(s, 5, plat::MakeAttr(15, 1), "Last key: " + last);
    Row(s, 6, plat::MakeAttr(15, 1), "Keys: " + std::to_string(count));
    s.gotoRC(5, 10 + static_cast<int>(last.size()));
    plat::Key k = m.readKey();
    if (k.isChar('q')) return 0;
    if (k.isChar('!')) m.withTerminalReleased(RunChild);
    last = Describe(k);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--pidfile") std::ofstream(argv[2]) << ::getpid() << "\n";
  try {
    plat::TerminalSession session;
    return Run(session.machine());
  } catch (const plat::ProgramExit& e) {
    return e.code;
  } catch (const plat::TerminalError& e) {
    std::fprintf(stderr, "termdemo: %s\n", e.what());
    return 1;
  }
}
