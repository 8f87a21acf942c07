#include "order/PromDriver.h"

#include "promcalc/PromCalculation.h"

namespace fp {

namespace {
// The calculation's output on the screen: lines scroll as teletype output, progress texts and
// messages go to the status row; F10 at a message ends the program inside AskKey.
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
