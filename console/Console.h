// The console library of the transfer programs (burnunit, loadlink): screen output with "%"
// formats and "^" attribute escapes, 16-bit key codes with a pre-processor hook, the yes/no
// field, files, timers in hundredths of a second, the beep, and the untrapped-error exit.
//
// Rows and columns count from 0: row 0 is the top row, column 0 the left column.
//
// All state lives in one Console object on a plat::Machine; a test makes a fresh one on a
// headless machine. Operations keep the library's short names (vdspls, kbnec, tmrist ...).
//
// Formatted output (vdspls, vdsps, and the prompt of fldyn):
// - "%" conversions, done when the text holds a "%": "%", then "-" (left-justify) or "|"
//   (centre), " " or "+" (put before a non-negative decimal), "0" (pad with zeros), a width,
//   "." and a precision, "l" (32-bit value; without it a number is taken as 16 bits), and one
//   of c d u o x s % in either case (hexadecimal digits always upper case). Any other letter
//   is written with its "%". The result is cut to 255 characters.
// - then "^" escapes: ^R reverse, ^H high intensity, ^B blinking, ^U underline colour, each a
//   toggle of the current video state that stays in force after the call; "^^" writes one
//   "^"; a "^" at the end writes nothing; "^" before any other character is dropped.
// - characters 7 (bell: the beep), 8 (back one column), 9 (blanks to the next multiple of 8),
//   10 (down one row, the screen scrolls at the bottom) and 13 (column 0) are obeyed; every
//   other code is written with the current attribute and the position moves one column on.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Machine.h"

namespace con {

// Key codes: a character is its code (0-255); other keys as below.
namespace keys {
constexpr int Backspace = 8, Tab = 9, Return = 13, Esc = 27;
constexpr int End = 0x101, Down = 0x102, PgDn = 0x103, Left = 0x104, Right = 0x106, Home = 0x107, Up = 0x108,
              PgUp = 0x109;
constexpr int CtrlEnd = 0x10B, CtrlPgDn = 0x10D, CtrlLeft = 0x10E, CtrlRight = 0x110, CtrlHome = 0x111,
              CtrlPgUp = 0x113, ShiftTab = 0x114;
constexpr int F1 = 0x201, F7 = 0x207, F10 = 0x20A;  // F1 .. F10: 201H .. 20AH
constexpr int ShiftF1 = 0x20B, CtrlF1 = 0x215, AltF1 = 0x21F;
constexpr int Ins = 0x301, Del = 0x302, CtrlPrtSc = 0x303;
constexpr int PadStar = 0x304, PadMinus = 0x305, PadPlus = 0x306;
constexpr int Alt = 0x400;  // Alt with a letter, a digit, "-" or "=": 400H + that character (upper case)
constexpr int EndSignal = 0x5FF;  // no key: an end signal came (plat::key::EndSignal); see kbnec
}  // namespace keys

// The key code of a key of the platform keyboard; 0 for a key that has none.
int KeyCode(plat::Key key);

// Flags of a video state (the effective flags are base XOR toggled).
namespace vflag {
constexpr std::uint16_t Reverse = 0x0001, High = 0x0002, Blink = 0x0004, Underline = 0x0008;
constexpr std::uint16_t ShowControls = 0x0100, NoEscapes = 0x0200, NoFormat = 0x0400;
}  // namespace vflag

struct VideoState {
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  std::uint8_t underline = 1;  // text colour while the Underline flag is on
  std::uint16_t base = 0;
  std::uint16_t toggled = 0;
  std::uint16_t flags() const { return base ^ toggled; }
  // The PC attribute byte of this state.
  std::uint8_t attribute() const;
};

// One value for a "%" conversion: a number (any integer type) or a text.
class FmtArg {
 public:
  template <std::integral T>
  FmtArg(T v) : number_(static_cast<long long>(v)) {}
  FmtArg(const char* s) : text_(s ? s : ""), isText_(true) {}
  FmtArg(std::string_view s) : text_(s), isText_(true) {}
  FmtArg(const std::string& s) : text_(s), isText_(true) {}

  bool isText() const { return isText_; }
  long long number() const { return number_; }
  std::string_view text() const { return text_; }

 private:
  long long number_ = 0;
  std::string_view text_;
  bool isText_ = false;
};

// The "%" formatting alone (no escapes), for the display and for tests. A conversion without
// a value gets 0 or the empty text.
std::string FormatText(std::string_view format, std::span<const FmtArg> args);

// Error numbers of the untrapped-error exit.
namespace err {
constexpr int BadHandle = 6;  // a closed or missing file or timer passed to an operation
constexpr int NoMemory = 8;
constexpr int BadBuffer = 9;  // a receive ring of fewer than 2 bytes
constexpr int BadPort = 20;   // a serial port number other than 0 or 1
}  // namespace err

// A file opened by flopen.
class File {
 public:
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  const std::string& name() const { return name_; }

 private:
  friend class Console;
  File() = default;
  int fd_ = -1;
  bool ownsFd_ = true;
  bool buffered_ = false;
  bool atEnd_ = false;
  std::string name_;
  std::string mode_;
  std::vector<std::uint8_t> buf_;
  std::size_t pos_ = 0, len_ = 0;
};
using FileHandle = std::unique_ptr<File>;

// A time-out started by tmrist, on the machine's monotonic clock.
struct Timer {
  std::int64_t expiryMs = 0;
  bool live = false;
};

using KeyHook = std::function<int(int key)>;

class Console {
 public:
  static constexpr int Rows = plat::Screen::Rows;
  static constexpr int Cols = plat::Screen::Cols;
  static constexpr int BeepHz = 880, BeepHundredths = 16;

  explicit Console(plat::Machine& machine);

  plat::Machine& machine() { return m_; }

  // --- Display
  template <class... A>
  void vdspls(int row, int col, std::string_view format, const A&... args) {
    const FmtArg list[] = {FmtArg(args)..., FmtArg(0)};
    vdsplsList(row, col, format, std::span<const FmtArg>(list, sizeof...(A)));
  }
  template <class... A>
  void vdsps(std::string_view format, const A&... args) {
    const FmtArg list[] = {FmtArg(args)..., FmtArg(0)};
    vdspsList(format, std::span<const FmtArg>(list, sizeof...(A)));
  }
  void vdsplsList(int row, int col, std::string_view format, std::span<const FmtArg> args);
  void vdspsList(std::string_view format, std::span<const FmtArg> args);
  void vdspc(int ch);              // one character at the cursor, control characters obeyed
  void vdspnc(int count, int ch);  // the character count times
  void vidclr();                   // whole screen blank in the current attribute, cursor (0, 0)
  void vidclreol();                // blanks from the cursor to the last column of its row
  void vidsetloc(int row, int col);  // -1 keeps the present row or column
  int vidcurshape(int shape);      // 0 hidden .. 5, taken modulo 6; returns the previous (2 at start)
  // With a transcript (a run without a terminal), vidclr first writes the screen to it as
  // text: each non-blank row as "NN| text" in UTF-8, then a line "--"; a blank screen writes
  // nothing. Null (the default) writes no transcript.
  void setTranscript(std::FILE* out) { transcript_ = out; }

  // The output position: row and column (the column is 80 right after the last column was
  // written; the next character then goes to the start of the next row).
  int row() const { return row_; }
  int col() const { return col_; }

  // Video states: 16 of them, state 0 current at start.
  VideoState& videoState(int n) { return states_[static_cast<std::size_t>(n & 15)]; }
  int vidstate(int n);  // makes state n current; returns the previous current state
  std::uint8_t attribute() const { return states_[current_].attribute(); }

  // --- Keyboard
  int kbnec();              // waits for a key; its code after the hook; never 0; keys::EndSignal
                            // at once once an end signal came
  bool kbrdy();             // a key is waiting (not read, hook not called)
  KeyHook kbpreprc(KeyHook hook);  // installs the hook (or none); returns the previous one
  bool kbhitesc();          // reads a waiting key without the hook: true when it is the escape key
  int escapeKey = keys::Esc;

  // The yes/no field at the cursor, after the prompt (which may be empty). Returns the code
  // of the key that ended the edit; `answer` gets 'Y' or 'N'.
  template <class... A>
  int fldyn(char& answer, char preset, std::string_view prompt, const A&... args) {
    const FmtArg list[] = {FmtArg(args)..., FmtArg(0)};
    return fldynList(answer, preset, prompt, std::span<const FmtArg>(list, sizeof...(A)));
  }
  int fldynList(char& answer, char preset, std::string_view prompt, std::span<const FmtArg> args);

  // --- Files
  // name: a file name, or stdin, stdout, stderr; mode: "r", "w" or "a", "+" anywhere for
  // read and write access. Null when the file cannot be opened.
  FileHandle flopen(std::string_view name, std::string_view mode);
  // One read request: the number of bytes read, or -1 at the end of the file or on an error.
  int flget(void* buffer, int count, File* file);
  void flclose(FileHandle file);

  // --- Time and sound
  Timer tmrist(std::int32_t hundredths);
  std::int32_t tmrleft(const Timer& timer);  // hundredths left, 0 when expired
  void tmrrls(Timer& timer);
  void sywait(std::int32_t hundredths);  // sleeps; nothing for 0 or less
  void sybeep();

  // Work to do while sywait sleeps (the serial port module moves received bytes).
  void setIdleWork(std::function<void()> work) { idle_ = std::move(work); }

  // Ends the program: "Untrapped error : SyLongJmp (n)" at the cursor in reverse video, then
  // plat::ProgramExit with the low 8 bits of n, which the program's main catches.
  [[noreturn]] void untrapped(int errorNumber);

 private:
  void writeText(std::string_view format, std::span<const FmtArg> args);
  void putChar(std::uint8_t ch);   // writes or obeys one character
  void putCell(std::uint8_t ch);   // writes one character cell and moves on
  void lineFeed();
  void syncCursor();
  void writeTranscript();

  plat::Machine& m_;
  std::array<VideoState, 16> states_{};
  int current_ = 0;
  int row_ = 0, col_ = 0;
  int cursorShape_ = 2;
  KeyHook hook_;
  std::function<void()> idle_;
  std::FILE* transcript_ = nullptr;
};

}  // namespace con
