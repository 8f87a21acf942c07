// How the PROM calculation talks to the user without knowing a screen.
//
// The calculation writes plain lines that scroll (headings, progress marks, the reference
// crystal), short progress texts on the status row, and messages that wait for one key (every
// error and warning, and the crystal question). fieldprg shows them with AskKey and ShowStatus;
// tests and the batch tool record them and answer from a list.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "promcalc/Place.h"

namespace fp {

class Reporter {
 public:
  virtual ~Reporter() = default;

  // Clears the screen the lines are written on.
  virtual void clearScreen() = 0;
  // Writes text at the end of the current line (progress marks), without a line end.
  virtual void write(std::string_view text) = 0;
  // Writes text and ends the line; line("") ends the current line.
  virtual void line(std::string_view text) = 0;
  // Shows a progress text on the status row without waiting; "" clears the row.
  virtual void status(std::string_view text) = 0;
  // Shows a message or question with a beep and waits for one key; returns it upper-cased.
  // (In fieldprg F10 ends the program here.)
  virtual char ask(std::string_view message) = 0;
  // A numeric text of the order did not convert (the value 0 is used): the " ValuErr " mark,
  // written where the output stands.
  virtual void valuErr() { write(" ValuErr "); }

  // The calculation reports every message and ValuErr with its place in the order through
  // these two; a reporter that shows no place keeps the forms above, which they call.
  virtual char askAt(std::string_view message, const Place&) { return ask(message); }
  virtual void valuErrAt(const Place&) { valuErr(); }

  // The self-quieting question: which reference crystal the radio takes. A reporter that
  // shows it asks it as any other question (the key A takes the alternative crystal); one that
  // answers it itself overrides this.
  enum class Crystal { Standard, Alternative };
  virtual Crystal askCrystal(std::string_view question, const Place& where) {
    return askAt(question, where) == 'A' ? Crystal::Alternative : Crystal::Standard;
  }
};

// A reporter that shows nothing: it counts the messages and answers the self-quieting
// question with `crystal` ('S' standard, 'A' alternative), every other message with a blank.
class QuietReporter : public Reporter {
 public:
  explicit QuietReporter(char crystal = 'S') : crystal_(crystal) {}
  void clearScreen() override {}
  void write(std::string_view) override {}
  void line(std::string_view) override {}
  void status(std::string_view) override {}
  char ask(std::string_view) override {
    ++messages;
    return ' ';
  }
  Crystal askCrystal(std::string_view, const Place&) override {
    ++questions;
    return crystal_ == 'A' ? Crystal::Alternative : Crystal::Standard;
  }
  void valuErr() override { ++messages; }

  int messages = 0;   // errors, warnings and ValuErr marks
  int questions = 0;  // times the self-quieting question was asked

 private:
  char crystal_;
};

// A reporter that records everything and answers questions from a list of preset keys (then
// with `otherKey`, a key that means "go on" to every message).
class RecordingReporter : public Reporter {
 public:
  enum class Kind { Clear, Line, Status, Ask, ValuErr };
  struct Event {
    Kind kind;
    std::string text;
    bool operator==(const Event&) const = default;
  };

  explicit RecordingReporter(std::string_view answers = "", char otherKey = ' ')
      : answers_(answers.begin(), answers.end()), otherKey_(otherKey) {}

  void clearScreen() override {
    events.push_back({Kind::Clear, ""});
    lines.clear();
    partial_.clear();
  }
  void write(std::string_view text) override { partial_ += text; }
  void line(std::string_view text) override {
    partial_ += text;
    events.push_back({Kind::Line, partial_});
    lines.push_back(partial_);
    partial_.clear();
  }
  void status(std::string_view text) override { events.push_back({Kind::Status, std::string(text)}); }
  char ask(std::string_view message) override {
    events.push_back({Kind::Ask, std::string(message)});
    asked.emplace_back(message);
    char k = otherKey_;
    if (!answers_.empty()) {
      k = answers_.front();
      answers_.pop_front();
    }
    if (k >= 'a' && k <= 'z') k = static_cast<char>(k - 'a' + 'A');
    return k;
  }
  void valuErr() override {
    events.push_back({Kind::ValuErr, ""});
    ++valuErrs;
    Reporter::valuErr();
  }
  char askAt(std::string_view message, const Place& where) override {
    places.push_back(where);
    return ask(message);
  }
  void valuErrAt(const Place& where) override {
    valuErrPlaces.push_back(where);
    valuErr();
  }

  // The text written since the last line end.
  const std::string& partialLine() const { return partial_; }
  // Every status text shown, in order.
  std::vector<std::string> statuses() const {
    std::vector<std::string> out;
    for (const Event& e : events)
      if (e.kind == Kind::Status) out.push_back(e.text);
    return out;
  }

  std::vector<Event> events;        // everything, in order
  std::vector<std::string> lines;   // the lines written since the last clearScreen
  std::vector<std::string> asked;   // every message and question, in order
  int valuErrs = 0;
  std::vector<Place> places;         // the place of each message asked with its place
  std::vector<Place> valuErrPlaces;  // the place of each ValuErr reported with its place

 private:
  std::deque<char> answers_;
  char otherKey_;
  std::string partial_;
};

}  // namespace fp
