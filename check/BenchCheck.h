// The bench check of the transfer programs (`burnunit --check`, `loadlink --check`): walks the
// layers between the program and the radio from the bottom and stops at the first that fails,
// each step one line, "ok" or what failed and what to do:
//
//   1 the port         the path exists, is a character device and a terminal; its driver and,
//                      for a USB adapter, vendor:product; the other serial ports present
//   2 permission       it opens for reading and writing; if not, who owns it, whether this user
//                      is in its group in this login or only in /etc/group; an ACL that grants it
//   3 in use           exclusive open refused, a lock file naming a live process, a process that
//                      has it open, a modem manager that may probe ports
//   4 line settings    each setting the protocol uses, set and read back
//   5 modem lines      DTR and RTS set and cleared; CTS, DSR, DCD, RI read and told as the box
//                      shows them
//   6 loopback plug    (only when asked) bytes at each rate and each modem-line pair come back
//   7 first answer     the box and the radio asked the protocol's first harmless question
//
// Every wait has a bound, and its line says what it waited for. The exit code is 0 when every
// step passed, otherwise the number of the first step that failed.
//
// What belongs to a protocol (its line settings, its modem lines, its first question) comes in
// a Protocol that the program fills; this library knows no protocol of its own.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "serial/SerialLine.h"

namespace plat {
class SerialCalls;
class Clock;
}  // namespace plat

namespace fp::check {

// One setting of the line a protocol uses, as the BIOS line parameter byte.
struct LinePhase {
  std::string name;  // "the service bus", "PONTO II"
  std::uint8_t params = 0;
};

// What the first question brought back.
struct FirstAnswer {
  bool ok = false;
  std::string text;    // what answered (box model ...), or what failed and what to do
  std::string waited;  // what the question waited for, with its bound
  // The radio's PROM as far as it was read (2048 bytes, FFH where not read); empty when
  // nothing was read. The check tells the radio's type and Fnr from it.
  std::vector<std::uint8_t> prom;
};

struct AnswerContext {
  plat::Clock& clock;
  int powerOnBoundMs;                            // a switched-off radio is waited for this long
  std::function<void(const std::string&)> note;  // a line shown while the question waits
};

struct Protocol {
  std::string program;  // "burnunit"
  std::string box;      // "the control box", "the PONTO box"
  std::vector<LinePhase> phases;
  // The protocol drives and reads modem lines (the service bus); without them it cannot run.
  bool needsModemLines = false;
  // Input lines (plat::modem bits) that the box drops between exchanges; one that stays up
  // longer than the rest bound is stuck.
  std::uint8_t downAtRest = 0;
  // How the box shows the input lines it drives, told for the lines read.
  std::function<std::string(std::uint8_t lines)> describeLines;
  int powerOnBoundMs = 30000;
  int usageExit = 1;  // the program's exit code for a wrong command line
  // The first harmless question; it takes the line over (and closes it when it ends).
  std::function<FirstAnswer(std::unique_ptr<plat::SerialLine>& line, const AnswerContext&)> ask;
};

// Where the check looks; tests point every part at a fake of their own.
struct System {
  std::string dev = "/dev", sys = "/sys", proc = "/proc", etc = "/etc", run = "/run";
  plat::SerialCalls* calls = nullptr;  // the serial device's system calls (null: the real ones)
  // Opens the line as the programs do (empty: plat::OpenSerialLine, or the termios backend on
  // `calls` when those are given).
  std::function<plat::OpenResult(const std::string& port)> openLine;
  std::function<int(const std::string& path, struct stat* st)> stat;  // empty: ::stat
  std::function<std::vector<gid_t>()> groups;  // the groups of this login (empty: getgroups)
  uid_t uid = ::getuid();
  pid_t self = ::getpid();
  plat::Clock* clock = nullptr;  // null: the real clock
};

struct Options {
  std::string port;       // as RZN_SERIAL gives it ("" means /dev/ttyS0; "unix:PATH")
  bool loopback = false;  // a loopback plug is in place of the cable: step 6 instead of 7
};

enum class Status : std::uint8_t { Ok, Failed, Skipped };

struct StepResult {
  int number = 0;
  std::string name;    // "the port"
  Status status = Status::Ok;
  std::string text;    // ok: what was found; failed: what failed and what to do
  std::string waited;  // what the step waited for, with its bound ("" when it waited for nothing)
};

struct CheckResult {
  std::string program;
  std::string port;  // the device or unix:PATH
  std::vector<StepResult> steps;
  int exitCode() const;  // 0, or the number of the first step that failed
};

// The whole check. `onStep` sees every line as it is made (and the notes of a wait, with
// number 0), so that a technician watches it go.
CheckResult RunBenchCheck(const Protocol& protocol, const Options& options, System& system,
                          const std::function<void(const StepResult&)>& onStep = {});

// The report as text lines ("1 the port: ok - ...") and as JSON.
std::string StepLine(const StepResult& step);
std::string CheckJson(const CheckResult& result);

// `PROGRAM --check [--json] [--loopback]`: args[0] is the program, args[1] "--check". Runs
// the check on COM1 as RZN_SERIAL names it and prints it; returns the exit code (1 for a
// word it does not know: the protocol's usageExit).
int RunCheckCommand(const Protocol& protocol, const std::vector<std::string>& args);

// The sentence that ends a transfer's message when the check can tell more about its failure
// (the port, the line, no answer): "Run burnunit --check for details."
std::string DetailsHint(const std::string& program);

}  // namespace fp::check
