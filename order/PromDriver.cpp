#include "order/PromDriver.h"

#include <exception>

#include "promcalc/PromCalculation.h"

namespace fp {

namespace {
constexpr int PlaceRow = 24;  // the row above the status row

// While a message of the calculation waits for its key, its place in the order stands at the
// right end of the row above the status row ("[channel 2 (CHF 12), transmit]"); the row is
// given back afterwards. The message itself stays as it is on the status row.
class PlaceAside {
 public:
  PlaceAside(Inputs& in, const Place& where) : screen_(in.screen()) {
    const std::string place = PlaceText(where);
    if (place.empty()) return;
    const std::string text = "[" + place + "]";
    const int row = PlaceRow - 1;
    for (int c = 0; c < plat::Screen::Cols; ++c) saved_[static_cast<std::size_t>(c)] = screen_.cell(row, c);
    shown_ = true;
    const int width = std::min(static_cast<int>(text.size()), plat::Screen::Cols);
    const int from = plat::Screen::Cols - width;
    for (int i = 0; i < width; ++i)
      screen_.setCell(row, from + i, plat::Cell{static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]), screen_.attr()});
  }
  ~PlaceAside() {
    // F10 at the message ends the program on a cleared screen: nothing to give back then.
    if (!shown_ || std::uncaught_exceptions() > 0) return;
    for (int c = 0; c < plat::Screen::Cols; ++c) screen_.setCell(PlaceRow - 1, c, saved_[static_cast<std::size_t>(c)]);
  }
  PlaceAside(const PlaceAside&) = delete;
  PlaceAside& operator=(const PlaceAside&) = delete;

 private:
  plat::Screen& screen_;
  std::array<plat::Cell, plat::Screen::Cols> saved_{};
  bool shown_ = false;
};

// The calculation's output on the screen: lines scroll as teletype output, progress texts and
// messages go to the status row, each message with its place beside it; F10 at a message ends
// the program inside AskKey.
class ScreenReporter final : public Reporter {
 public:
  explicit ScreenReporter(Inputs& in) : in_(in) {}

  void clearScreen() override { in_.ClrScr(); }
  void write(std::string_view text) override { in_.Write(text); }
  void line(std::string_view text) override {
    in_.Write(text);
    in_.screen().newline();
  }
  void status(std::string_view text) override { in_.ShowStatus(text); }
  char ask(std::string_view message) override { return in_.AskKey(message); }
  char askAt(std::string_view message, const Place& where) override {
    const PlaceAside aside(in_, where);
    return in_.AskKey(message);
  }

 private:
  Inputs& in_;
};
}  // namespace

void RunPromCalculation(FieldPrg& s) {
  ScreenReporter screen(s.in);
  PromCalculation(s.order, s.prod, s.prom, screen);
  s.OrderPresent = true;
}

}  // namespace fp
