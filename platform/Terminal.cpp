#include "platform/Terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>

#include "platform/Cp437.h"
#include "platform/KeyDecoder.h"
#include "platform/Signals.h"

// Both must stand before curses.h: the first declares the wide-character calls such as setcchar(),
// the second keeps curses names as functions, since a macro move(y, x) would break std::move.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace plat {

namespace {

constexpr int MinRows = Screen::Rows, MinCols = Screen::Cols;
constexpr int EscapeWaitMs = 40;  // a lone ESC waits this long for the rest of a key sequence

// ---- what a signal handler needs to give the terminal back (async-signal-safe state) ----

volatile sig_atomic_t g_active = 0;  // the terminal is in program mode
int g_ttyIn = 0, g_ttyOut = 1;
termios g_savedMode{};
// Filled at start, because a signal handler may not call curses or look up terminfo.
char g_resetSeq[512];
std::size_t g_resetLen = 0;
int g_wakeWrite = -1;
bool g_exists = false;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct SavedAction {
  int sig;
  struct sigaction action;
  bool installed;
};
// Four end signals and five crash signals take slots 0 to 8 of the ten; the slot is not checked,
// so longer lists need a larger array.
std::array<SavedAction, 10> g_oldActions{};
struct sigaction g_oldWinch{};
std::terminate_handler g_oldTerminate = nullptr;

// Uses only write() and tcsetattr(), which a signal handler may call; endwin() is not among those.
// Clearing g_active first makes later calls do nothing, such as the one from atexit after an
// orderly restore().
void RestoreNow() {
  if (!g_active) return;
  g_active = 0;
  if (g_resetLen > 0) {
    ssize_t n = ::write(g_ttyOut, g_resetSeq, g_resetLen);
    (void)n;
  }
  ::tcsetattr(g_ttyIn, TCSANOW, &g_savedMode);
}

void OnEndSignal(int sig) {
  int saved = errno;
  RestoreNow();
  errno = saved;
  ::raise(sig);  // the handler was reset to the default on entry: the program ends by the signal
}

void OnWinch(int) {
  int saved = errno;
  // The pipe does not block, so a full one cannot hang the handler; the byte dropped then does not
  // matter, as others are already waiting to wake take().
  if (g_wakeWrite >= 0) {
    ssize_t n = ::write(g_wakeWrite, "w", 1);
    (void)n;
  }
  errno = saved;
}

// An empty function rather than SIG_IGN: a caught signal goes back to its default in a program
// started by exec, while an ignored one would stay ignored there.
void OnInterruptWhileSuspended(int) {}  // the child program takes Ctrl-C; this one lives on

void OnTerminate() {
  RestoreNow();
  if (g_oldTerminate) g_oldTerminate();
  // Reached if there is no earlier handler or it returns. The SIGABRT may run OnEndSignal(), where
  // RestoreNow() finds g_active already 0.
  std::abort();
}

void InstallHandler(int sig, void (*fn)(int), bool onlyIfDefault, std::size_t slot) {
  struct sigaction old{};
  ::sigaction(sig, nullptr, &old);
  // Recorded as not installed until our handler is really in place; SetInterruptHandlers() and
  // restore() skip such entries and so leave the signal as it was found.
  g_oldActions[slot] = {sig, old, false};
  if (onlyIfDefault && old.sa_handler != SIG_DFL) return;  // someone else (a sanitizer) watches it
  if (old.sa_handler == SIG_IGN) return;  // ignored by whoever started us (nohup): keep it so
  struct sigaction sa{};
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  ::sigaction(sig, &sa, nullptr);
  g_oldActions[slot].installed = true;
}

void SetInterruptHandlers(void (*fn)(int)) {
  for (auto& saved : g_oldActions) {
    if (!saved.installed || (saved.sig != SIGINT && saved.sig != SIGQUIT)) continue;
    struct sigaction sa{};
    sa.sa_handler = fn;
    sigemptyset(&sa.sa_mask);
    // OnEndSignal() raises its signal again and needs the default action back by then. The handler
    // used while suspended must outlast repeated Ctrl-C, so it is not reset.
    sa.sa_flags = fn == OnEndSignal ? SA_RESETHAND : 0;
    ::sigaction(saved.sig, &sa, nullptr);
  }
}

// Whether the terminal has the terminfo string capability `name`.
bool HasCap(const char* name) {
  const char* s = ::tigetstr(name);
  // tigetstr() gives null for a capability the terminal lacks and -1 for a name that is no string
  // capability.
  return s != nullptr && s != reinterpret_cast<const char*>(-1);
}

// A terminfo string without its padding marks ("$<5>").
void AppendCap(const char* name) {
  if (!HasCap(name)) return;
  for (const char* p = ::tigetstr(name); *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      // Leaves p on the '>' and the loop steps past it: "ab$<5>c" is stored as "abc". Without a
      // closing '>' the '$' is copied like any other character.
      if (end) { p = end; continue; }
    }
    if (g_resetLen < sizeof g_resetSeq) g_resetSeq[g_resetLen++] = *p;
  }
}

// PC colour number (0-7) to the curses colour of the same hue.
constexpr short kCursesHue[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

std::uint64_t NowMs() {
  using namespace std::chrono;
  // The steady clock keeps time-outs right when the system time is set.
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

struct Terminal::Impl {
  SCREEN* screen = nullptr;
  bool unicode = false;
  enum class Colours { None, Eight, Sixteen } colours = Colours::None;
  std::array<bool, 256> pairReady{};
  KeyDecoder decoder;
  // A key that ready() or waitReady() took in order to answer; the next take() hands it out first.
  std::optional<Key> lookahead;
  std::uint64_t lastInputMs = 0;
  Screen last;
  bool haveLast = false;
  bool suspended = false;
  int rows = 0, cols = 0;
  int wakeRead = -1, wakeWrite = -1;

  bool tooSmall() const { return rows < MinRows || cols < MinCols; }

  void querySize() {
    winsize ws{};
    if (::ioctl(g_ttyOut, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      rows = ws.ws_row;
      cols = ws.ws_col;
      ::resize_term(rows, cols);
    } else {
      // Without a usable answer from the terminal driver, the size curses worked out is used.
      rows = LINES;
      cols = COLS;
    }
  }

  void setupColours() {
    if (!::has_colors() || ::start_color() == ERR) return;
    // The highest pair attrOf() uses is 1 + 7 * 16 + 15 = 128, which with pair 0 makes 129; with
    // eight colours it is 7 * 8 + 7 = 63, which makes 64.
    if (COLORS >= 16 && COLOR_PAIRS >= 129) {
      colours = Colours::Sixteen;
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
      colours = Colours::Eight;
      ::assume_default_colors(COLOR_BLACK, COLOR_BLACK);  // pair 0 is black on black here
    }
  }

  // Curses attributes and colour pair of a PC attribute byte.
  void attrOf(std::uint8_t a, attr_t& attrs, short& pair) {
    // Bits 0-3 are the foreground, 4-6 the background, 7 is blink. 0x9E gives foreground 14,
    // background 1 and blink: pair 1 + 16 + 14 = 31 with sixteen colours, or pair 8 + 6 = 14 in
    // bold with eight.
    const int fg = a & 0x0F, bg = (a >> 4) & 0x07;
    attrs = (a & 0x80) ? A_BLINK : A_NORMAL;
    pair = 0;
    switch (colours) {
      case Colours::Sixteen:
        pair = static_cast<short>(1 + bg * 16 + fg);
        if (!pairReady[static_cast<std::size_t>(pair)]) {
          ::init_pair(pair, static_cast<short>(kCursesHue[fg & 7] + (fg & 8)), kCursesHue[bg]);
          pairReady[static_cast<std::size_t>(pair)] = true;
        }
        break;
      case Colours::Eight:
        pair = static_cast<short>(bg * 8 + (fg & 7));
        // Pair 0 cannot be set up like the others; setupColours() has already made it black on
        // black.
        if (pair != 0 && !pairReady[static_cast<std::size_t>(pair)]) {
          ::init_pair(pair, kCursesHue[fg & 7], kCursesHue[bg]);
          pairReady[static_cast<std::size_t>(pair)] = true;
        }
        if (fg & 8) attrs |= A_BOLD;
        break;
      case Colours::None:
        if (bg != 0) attrs |= A_REVERSE;
        if (fg & 8) attrs |= A_BOLD;
        break;
    }
  }

  void drawTooSmall() {
    ::erase();
    ::curs_set(0);
    char line1[96], line2[96];
    std::snprintf(line1, sizeof line1, "This terminal is %d x %d characters.", cols, rows);
    std::snprintf(line2, sizeof line2, "The program needs at least %d x %d.", MinCols, MinRows);
    const char* lines[] = {line1, line2, "Please make the window larger."};
    // Stops at the last row and cuts at the last column, so that it works in a window of any size.
    for (int i = 0; i < 3 && i < rows; ++i) ::mvaddnstr(i, 0, lines[i], cols);
    ::refresh();
  }

  void draw() {
    if (suspended || !haveLast) return;
    if (tooSmall()) {
      drawTooSmall();
      return;
    }
    // Every cell is written each time; curses compares with what the terminal shows and sends only
    // the differences.
    for (int r = 0; r < Screen::Rows; ++r) {
      for (int c = 0; c < Screen::Cols; ++c) {
        Cell cell = last.cell(r, c);
        attr_t attrs;
        short pair;
        attrOf(cell.attr, attrs, pair);
        if (unicode) {
          wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), 0};
          cchar_t cc;
          ::setcchar(&cc, text, attrs, pair, nullptr);
          ::mvadd_wch(r, c, &cc);
        } else {
          ::mvaddch(r, c, static_cast<chtype>(static_cast<unsigned char>(Cp437ToAscii(cell.ch))) | attrs |
                              static_cast<chtype>(COLOR_PAIR(pair)));
        }
      }
    }
    ::curs_set(last.cursorVisible() ? 1 : 0);
    ::move(last.row(), last.col());
    ::refresh();
  }

  // clearok() makes the next refresh repaint everything, needed when the terminal no longer shows
  // what curses believes, as after a child program or a window change.
  void redrawAll() {
    ::clearok(::curscr, TRUE);
    draw();
  }

  void onResize() {
    char buf[64];
    // Emptied even while suspended, or poll() would keep returning at once. Several window changes
    // in a row end in one redraw.
    while (::read(wakeRead, buf, sizeof buf) > 0) {
    }
    if (suspended) return;
    querySize();
    redrawAll();
  }

  // In raw mode Ctrl-C arrives as character 3 and not as a signal. It and F10 still get through in
  // a window that is too small; take() drops other keys.
  static bool passesWhileTooSmall(Key k) { return k.isChar(3) || k.isExt(scan::F10); }

  // The next key within timeoutMs (-1: no limit).
  std::optional<Key> take(int timeoutMs) {
    if (lookahead) {
      auto k = lookahead;
      lookahead.reset();
      return k;
    }
    const std::uint64_t deadline = timeoutMs < 0 ? 0 : NowMs() + static_cast<std::uint64_t>(timeoutMs);
    for (;;) {
      if (EndSignalCaught()) return key::EndSignal;  // poll() below ends with EINTR when one comes
      while (auto k = decoder.next()) {
        if (!tooSmall() || passesWhileTooSmall(*k)) return k;
      }
      const std::uint64_t now = NowMs();
      int wait = -1;
      if (timeoutMs >= 0) wait = now >= deadline ? 0 : static_cast<int>(deadline - now);
      if (decoder.pending()) {
        int esc = static_cast<int>(std::max<std::int64_t>(0, EscapeWaitMs - static_cast<std::int64_t>(now - lastInputMs)));
        if (esc == 0) {
          decoder.flush();
          continue;
        }
        wait = wait < 0 ? esc : std::min(wait, esc);
      }
      pollfd fds[2] = {{g_ttyIn, POLLIN, 0}, {wakeRead, POLLIN, 0}};
      int n = ::poll(fds, 2, wait);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw ProgramExit{0};
      }
      if (n == 0) {
        if (decoder.pending()) continue;  // the escape time is checked above
        if (timeoutMs >= 0 && NowMs() >= deadline) return std::nullopt;
        continue;
      }
      if (fds[1].revents & POLLIN) onResize();
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[256];
        ssize_t got = ::read(g_ttyIn, buf, sizeof buf);
        if (got > 0) {
          decoder.feed(std::string_view(buf, static_cast<std::size_t>(got)));
          lastInputMs = NowMs();
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
          throw ProgramExit{0};  // the terminal is gone
        }
      }
    }
  }
};

Terminal::Terminal() {
  if (g_exists) throw TerminalError("The terminal is already in use by this program.");
  if (!::isatty(g_ttyIn) || !::isatty(g_ttyOut))
    throw TerminalError("This program needs a terminal: its input and output must not be redirected.");
  if (::tcgetattr(g_ttyIn, &g_savedMode) != 0) throw TerminalError("The terminal's settings cannot be read.");

  auto impl = std::make_unique<Impl>();
  std::setlocale(LC_CTYPE, "");
  impl->unicode = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
  impl->decoder = KeyDecoder(impl->unicode);

  int wake[2];
  if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) throw TerminalError("Out of system resources.");
  impl->wakeRead = wake[0];
  impl->wakeWrite = g_wakeWrite = wake[1];
  // Our own resize handler, installed first so that curses keeps out of it.
  struct sigaction sa{};
  sa.sa_handler = OnWinch;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &sa, &g_oldWinch);

  // Undoes the start so far, for a terminal that cannot be used.
  auto giveUp = [&](const std::string& why) {
    if (impl->screen) {
      ::endwin();
      ::delscreen(impl->screen);
      ::tcsetattr(g_ttyIn, TCSANOW, &g_savedMode);
    }
    ::sigaction(SIGWINCH, &g_oldWinch, nullptr);
    ::close(wake[0]);
    ::close(wake[1]);
    g_wakeWrite = -1;
    const char* term = std::getenv("TERM");
    return TerminalError(std::string("The terminal type \"") + (term ? term : "") + "\" " + why +
                         "; set TERM to the type of this terminal.");
  };
  // Whether the program stops in order on an end signal itself: looked at before curses, which
  // puts handlers of its own where it finds none.
  bool programCatches[std::size(EndSignals)];
  for (std::size_t i = 0; i < std::size(EndSignals); ++i) {
    struct sigaction a{};
    ::sigaction(EndSignals[i], nullptr, &a);
    programCatches[i] = a.sa_handler != SIG_DFL && a.sa_handler != SIG_IGN;
  }
  impl->screen = ::newterm(nullptr, stdout, stdin);
  if (impl->screen == nullptr) throw giveUp("is not known here");
  // The screens are drawn by placing the cursor: a terminal that cannot (dumb, a printing
  // terminal) would show nothing while it takes keys.
  if (!HasCap("cup")) throw giveUp("cannot place the cursor (it has no cursor addressing)");
  ::raw();
  ::noecho();
  ::nonl();
  ::typeahead(-1);  // never cut a screen update short because a key is waiting
  ::intrflush(::stdscr, FALSE);
  ::keypad(::stdscr, FALSE);  // key sequences are decoded here, not by curses
  impl->setupColours();

  g_resetLen = 0;
  AppendCap("sgr0");
  AppendCap("cnorm");
  AppendCap("rmcup");

  // A program that stops in order on an end signal (CatchEndSignals) gives the terminal back
  // itself; a second signal, which ends it at once, gives it back through the last words.
  // Every other program ends by the signal, the terminal given back first.
  std::size_t slot = 0;
  for (std::size_t i = 0; i < std::size(EndSignals); ++i, ++slot)
    if (!programCatches[i]) InstallHandler(EndSignals[i], OnEndSignal, false, slot);
  SetLastWordsOnSignal(RestoreNow);
  for (int sig : kCrashSignals) InstallHandler(sig, OnEndSignal, true, slot++);
  g_oldTerminate = std::set_terminate(OnTerminate);
  static bool atExitDone = false;
  if (!atExitDone) {
    std::atexit(RestoreNow);
    atExitDone = true;
  }

  impl->querySize();
  g_active = 1;
  g_exists = true;
  impl_ = std::move(impl);
}

Terminal::~Terminal() { restore(); }

void Terminal::restore() {
  if (!impl_) return;
  if (!impl_->suspended) ::endwin();
  g_active = 0;
  SetLastWordsOnSignal(nullptr);
  ::tcsetattr(g_ttyIn, TCSANOW, &g_savedMode);
  for (auto& saved : g_oldActions)
    if (saved.installed) ::sigaction(saved.sig, &saved.action, nullptr);
  g_oldActions = {};
  ::sigaction(SIGWINCH, &g_oldWinch, nullptr);
  std::set_terminate(g_oldTerminate);
  g_wakeWrite = -1;
  ::close(impl_->wakeRead);
  ::close(impl_->wakeWrite);
  ::delscreen(impl_->screen);
  impl_.reset();
  g_exists = false;
}

bool Terminal::tooSmall() const { return impl_ && impl_->tooSmall(); }
bool Terminal::unicode() const { return impl_ && impl_->unicode; }

void Terminal::present(const Screen& screen) {
  if (!impl_) return;
  // Kept so that a window change or resume() can redraw without the caller.
  impl_->last = screen;
  impl_->haveLast = true;
  impl_->draw();
}

void Terminal::suspend() {
  if (!impl_ || impl_->suspended) return;
  ::def_prog_mode();
  ::endwin();
  // The terminal is already in its ordinary mode, so a signal from here on must not send the reset
  // sequence again.
  g_active = 0;
  impl_->suspended = true;
  SetInterruptHandlers(OnInterruptWhileSuspended);
}

void Terminal::resume() {
  if (!impl_ || !impl_->suspended) return;
  SetInterruptHandlers(OnEndSignal);
  ::reset_prog_mode();
  g_active = 1;
  impl_->suspended = false;
  impl_->querySize();  // the child may have seen the window change
  impl_->redrawAll();
}

void Terminal::bell() {
  if (impl_ && !impl_->suspended) ::beep();
}

Key Terminal::read() {
  if (!impl_) throw ProgramExit{0};  // the terminal was given back already
  for (;;) {
    // Without a time limit take() comes back only with a key, or throws ProgramExit when the
    // terminal is gone.
    if (auto k = impl_->take(-1)) return *k;
  }
}

bool Terminal::ready() {
  if (!impl_) return false;
  if (!impl_->lookahead) impl_->lookahead = impl_->take(0);
  return impl_->lookahead.has_value();
}

bool Terminal::waitReady(int timeoutMs) {
  if (!impl_) return false;
  // A negative time is raised to 0, because take() would treat it as no limit.
  if (!impl_->lookahead) impl_->lookahead = impl_->take(std::max(0, timeoutMs));
  return impl_->lookahead.has_value();
}

void TerminalSpeaker::tone(int hz, int ms) {
  (void)hz;  // a terminal has one bell sound
  display_.bell();
  // Waits out the length of the tone so that a series keeps its timing, though the bell itself has
  // no length.
  if (ms > 0) clock_.sleepMs(static_cast<std::uint64_t>(ms));
}

TerminalSession::TerminalSession() = default;

}  // namespace plat
