// The run of loadlink: load the image, open COM1 (a port that cannot be used is reported
// before any question), ask for the box model and set the line up for it (a device that
// refuses the setting stops the run before the first character is sent), go through the
// box's initialisation dialogue, read the radio's first 16 PROM bytes, check the PROM type,
// carry the radio's byte 0005H into the image, write the image as 128 records and show the
// outcome. Before the first record, one read of 16 bytes gives the rest of the radio's
// identity (type digits, serial number), shown beside the image's; another radio is written
// only when the user says so (or --other-radio). With --read the whole PROM is read into a
// file instead of the writing (with --compare, and compared with an image); with --verify the
// image is read back after the writing and the records that differ written again; with
// --backup it is read into a file before the writing, and nothing is written unless the
// file is complete. Esc at every question and in every wait ends the run at once; every end
// after the port was opened goes through the exit routine, which closes the port.
//
// Every wait has a bound, the answer to the read command included (ReadAnswerBound); a box
// that says nothing ends the run with "Communication with radio failed! ...". Waits block on
// the line, looking at the keyboard every EscLookMs; a wait that lasts shows on row 21 how
// long it has left and that Esc stops it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "check/BenchCheck.h"
#include "console/ComPorts.h"
#include "console/Console.h"
#include "link/BoxProtocol.h"
#include "link/LoadLink.h"

namespace loadlink {

// Screen texts of the run.
namespace text {
constexpr std::string_view Missing = "Can not find %s !\x07";
constexpr std::string_view CannotOpen = "Can not open %s for reading and writing !\x07";
constexpr std::string_view HitAnyKey = "Hit any key...";
constexpr std::string_view PontoQuestion = "Are You using PONTO II ? < y/n > ([ n ] if PONTO III )";
constexpr std::string_view CbQuestion = "Is CB installed ? < y/n >";
constexpr std::string_view ServiceQuestion = "Is the radio in servicemode ? < y/n >";
constexpr std::string_view Busy = "Computer Busy - Please wait ...";
constexpr std::string_view Ok = "OK";
constexpr std::string_view CommFailed = "Communication with radio failed! ...\x07";
constexpr std::string_view UvEprom = "PPROM is an UVPROM!";
constexpr std::string_view OtherRadio = "Not written: another radio!";
constexpr std::string_view Differs = "The radio does not hold the image!";
constexpr std::string_view CannotWrite = "Can not write %s !";
constexpr std::string_view WriteAnyway = "Another radio: write anyway? (y/N)";
constexpr std::string_view Verifying = "Reading the radio back - Please wait ...";
constexpr std::string_view Reading = "Reading the radio's PROM - Please wait ...";
constexpr std::string_view EscStops = "Esc stops loadlink.";
constexpr std::string_view TimeLeft = "Waiting for the box: %d s left. Esc stops loadlink.";
}  // namespace text

// A message whose failure the bench check can tell more of, with the sentence that says so.
inline std::string WithCheckHint(const std::string& why) { return why + " " + fp::check::DetailsHint("loadlink"); }

// The reason of a line's error without the device name it starts with, for a message that
// names the port itself ("COM1 (/dev/ttyUSB0) ...").
std::string Reason(const std::string& error, const std::string& device);
// The text with a full stop at its end, unless it ends a sentence already.
std::string Ended(std::string s);
// A text inserted into a console text prints as it stands: its "^" doubled.
std::string AsItStands(std::string_view s);

// The least time a whole --read can take, in seconds: every character of the initialisation and
// of the 128 read commands and their answers (16 pairs and blanks, nothing after them) in its
// wire time on the model's line, and the pause before the "2" of the initialisation.
double ReadFloorSeconds(fp::xfer::PontoModel model);

// The radio's bytes as the identity's reads found them (the header, 07C0H-07DFH), FFH elsewhere.
std::array<std::uint8_t, fp::PromSize> IdentitySeen(const LoadLink& ll);

class LinkRun {
 public:
  static constexpr int Port = 0;  // COM1
  static constexpr std::size_t RingSize = 512;
  static constexpr int MsgRow = 20, MsgCol = 5;  // questions, the busy line, the outcome
  static constexpr int ProgressRow = 19;         // how far the records are, with the time left
  static constexpr int KeyRow = 21;              // "Hit any key..."; during a long wait the time left
  static constexpr int WhyRow = 22;              // what went wrong, in a sentence (rows 22 to 24)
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
  static constexpr int ReadTries = 3;           // a read of 16 bytes for the copy of the PROM
  static constexpr int ReadBlockBound = 200;    // the whole answer to one such read
  static constexpr int QuietGap = 10;           // a bad answer is over when the box is this long quiet
  static constexpr int AfterReadPause = 5;      // before a record written again after the read
                                                // back: what a box sends after the pairs is dropped
  static constexpr int VerifyRounds = 2;        // --verify writes a differing record again this often
  static constexpr int EscLookMs = 50;          // a wait looks at the keyboard this often
  static constexpr int LongWait = 100;          // a wait that lasts longer shows the time it has left

  LinkRun(LoadLink& ll, con::Console& console, con::ComPorts& com) : ll_(ll), c_(console), com_(com) {}

  // The whole run; returns the exit code of the outcome (ExitCode).
  int main(const std::vector<std::string>& args);

 private:
  bool loadImage();
  void showMissing(const fp::xfer::FileRead& r);
  bool ask(std::string_view question);  // yes/no; Esc runs the exit routine
  void message(std::string_view format, std::string_view arg = {});  // at (20, 5), rest of the row cleared
  void openPort();                      // a port that cannot be used ends the run
  void setUpLine();                     // a refused line setting ends the run
  [[noreturn]] void stopBeforeSending(std::string why);
  bool initialise();                    // false when a character could not be sent
  bool readHeader();                    // false when no complete answer came in time
  Outcome readProm();                   // the whole PROM into ll_.prom and the file
  Outcome compareRead();                // --read --compare: the radio against the image
  bool readIdentity();                  // the radio's 07D0H-07DFH
  bool mayWrite();                      // the radio's identity against the image's
  bool askWriteAnyway(const std::string& why);
  Outcome writeRecord(int k);
  Outcome verifyImage();
  void settleAfterRead();
  bool readBlock(std::uint16_t address, std::span<std::uint8_t> out);
  bool saveProm();
  Outcome writeImage();
  void showProgress(int done, int total, std::int64_t startedMs);
  Outcome transfer();                   // everything after the line was set up
  void showOutcome();
  void showWhy(std::string_view why);   // rows 22 to 24, broken at blanks
  [[noreturn]] void escape(std::string_view by = "Esc");  // says what the radio holds, then the exit routine
  bool signalled() const { return ll_.endSignal && *ll_.endSignal; }
  [[noreturn]] void exitRoutine();

  // The line to the box.
  bool sendChar(std::uint8_t ch);
  bool sendBytes(std::string_view bytes);  // as one write, under the bound of one character
  bool sendText(std::string_view text);
  WaitEnd waitFor(std::uint8_t expected, int hundredths, bool strict);
  void escTest();  // Esc pressed or an end signal: the exit routine; any other key is dropped
  // Nothing to do in this pass of a wait on `t`: blocks on the line until a character comes,
  // the timer runs out or it is time to look at the keyboard; shows the time left.
  void pass(const con::Timer& t);
  void endWait();  // clears the time left of the wait that ended
  bool lineGone();  // the line was lost: true, with the reason kept
  void failWith(std::string why);  // keeps the first reason

  LoadLink& ll_;
  con::Console& c_;
  con::ComPorts& com_;
  std::vector<std::uint8_t> ring_ = std::vector<std::uint8_t>(RingSize);
  bool timedOut_ = false;  // the last wait ended by its time-out
  std::uint8_t lastChar_ = 0;  // the character that ended the last wait
  std::int32_t shownLeft_ = -1;  // the seconds left shown on row 21, -1 none
  std::int64_t waitStartMs_ = -1;  // when the wait in hand began, -1 none
  bool ending_ = false;  // the outcome is being shown: a signal no longer changes it
};

}  // namespace loadlink
