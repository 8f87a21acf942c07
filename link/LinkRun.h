// The run of loadlink: load the image, ask for the box model and open COM1, go through the
// box's initialisation dialogue, read the radio's first 16 PROM bytes, check the PROM type,
// carry the radio's byte 0005H into the image, write the image as 128 records and show the
// outcome. Esc at every question and in every wait ends the run at once; every end after the
// port was opened goes through the exit routine, which closes the port.
//
// Every wait has a bound, the answer to the read command included (ReadAnswerBound); a box
// that says nothing ends the run with "Communication with radio failed! ...".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/ComPorts.h"
#include "console/Console.h"
#include "link/BoxProtocol.h"
#include "link/LoadLink.h"

namespace loadlink {

// Screen texts of the run.
namespace text {
constexpr std::string_view Missing = "Can not find %s !\x07";
constexpr std::string_view HitAnyKey = "Hit any key...";
constexpr std::string_view PontoQuestion = "Are You using PONTO II ? < y/n > ([ n ] if PONTO III )";
constexpr std::string_view CbQuestion = "Is CB installed ? < y/n >";
constexpr std::string_view ServiceQuestion = "Is the radio in servicemode ? < y/n >";
constexpr std::string_view Busy = "Computer Busy - Please wait ...";
constexpr std::string_view Ok = "OK";
constexpr std::string_view CommFailed = "Communication with radio failed! ...\x07";
constexpr std::string_view UvEprom = "PPROM is an UVPROM!";
}  // namespace text

class LinkRun {
 public:
  static constexpr int Port = 0;  // COM1
  static constexpr std::size_t RingSize = 512;
  static constexpr int MsgRow = 20, MsgCol = 5;  // questions, the busy line, the outcome
  static constexpr int KeyRow = 21;              // "Hit any key..."
  static constexpr int WhyRow = 22;              // what went wrong, in a sentence
  static constexpr int HeaderRow = 1, HeaderCol = 1;
  static constexpr int RecordCol = 45;

  // Times in hundredths of a second, the short pauses in milliseconds.
  static constexpr int SendBound = 50;          // the port must take a character within this
  static constexpr int CharPauseMs = 3;         // after every character sent
  static constexpr int InitBound = 3000;        // each answer of the initialisation
  static constexpr int BeforeTwo = 25;          // pause before the "2" of the initialisation
  static constexpr int ServiceBound = 300;      // ">" after the service-mode answer
  static constexpr int ServiceAsks = 3;
  static constexpr int ReadAnswerBound = 1000;  // the whole answer to the read command
  static constexpr int AfterHeader = 10;        // pause after the answer was taken in
  static constexpr int RecordBound = 10000;     // ">" after a write record
  static constexpr int RecordPauseMs = 5;       // after each ">"
  static constexpr int PassMs = 1;              // a wait sleeps this long when nothing came

  LinkRun(LoadLink& ll, con::Console& console, con::ComPorts& com) : ll_(ll), c_(console), com_(com) {}

  // The whole run; returns the exit code: 0 when the box took every record, 1 otherwise
  // (the missing file, Esc, a failed communication, an UV-EPROM).
  int main(const std::vector<std::string>& args);

 private:
  bool loadImage();
  bool ask(std::string_view question);  // yes/no; Esc runs the exit routine
  void message(std::string_view format, std::string_view arg = {});  // at (20, 5), rest of the row cleared
  void openPort();
  bool initialise();                    // false when a character could not be sent
  bool readHeader();                    // false when no complete answer came in time
  Outcome writeImage();
  void showOutcome();
  [[noreturn]] void exitRoutine();

  // The line to the box.
  bool sendChar(std::uint8_t ch);
  bool sendText(std::string_view text);
  WaitEnd waitFor(std::uint8_t expected, int hundredths, bool strict);
  void escTest();  // Esc pressed: the exit routine; any other key is dropped
  void pass();     // nothing to do in this pass of a wait: sleep a little
  void failWith(std::string why);  // keeps the first reason

  LoadLink& ll_;
  con::Console& c_;
  con::ComPorts& com_;
  std::vector<std::uint8_t> ring_ = std::vector<std::uint8_t>(RingSize);
  bool timedOut_ = false;  // the last wait ended by its time-out
};

}  // namespace loadlink
