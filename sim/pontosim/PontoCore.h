// The PONTO interface box with a radio behind it, as steps: bytes from the PC go in with the
// time they were put on the line, the box's answers come out with the time they have reached
// the PC. No I/O: the pontosim program feeds it from the virtual serial line, tests feed it
// directly on a fake clock.
//
// What the box understands (everything else is counted as stray and dropped):
//
//   CAN                  "?"             (from any state: the dialogue starts again)
//   ESC "6"              "?"
//   "2"                  "2"             echo
//   "1" or "0"           the same        echo; "1": a control box is installed
//   CR                   ">"             or "?" when told to ask for service mode
//   "y" / "n"            ">" / "?"       the answer to that question
//   ESC "3" AAAA CR CCCC CR              CCCC PROM bytes from address AAAA as "HH " each
//                                        and nothing after them (anywhere in C000H .. C7FFH);
//                                        with lineEnd, CR LF ">" after the pairs
//   ESC "2" ":" hex CR   ">" or "Q"/BEL  a write record (see the PC side) checked for its
//                                        digits, length, kind, address, count and check
//
// Commands before the initialisation was completed or while the radio is not in service mode
// (when the box asks for it), and a read outside the PROM, get "Q".
// On a line set up otherwise than the model needs, the box sees nothing but noise: every
// byte is counted and dropped.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "image/PontoModel.h"

namespace pontosim {

constexpr std::size_t PromSize = 2048;
constexpr std::uint16_t PromBase = 0xC000;

struct BoxConfig {
  fp::xfer::PontoModel model = fp::xfer::PontoModel::PontoII;  // and so the line it needs
  // The radio's PROM bytes C000H to C00FH before the run: by default a radio never programmed,
  // its PROM type byte 00H and FFH after it.
  std::array<std::uint8_t, 16> header{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // The radio's whole PROM before the run (then `header` is not used); none: FFH but the header.
  std::optional<std::array<std::uint8_t, 2048>> prom;
  bool askServiceMode = false;             // "?" after the initialisation until "y" comes
  int badEvery = 0;                        // refuse every n-th write record (0: none)
  std::uint8_t refusal = 'Q';              // what a refusal is: "Q" or BEL
  int silentAfter = -1;                    // say nothing more once n records were taken (-1: never)
  bool muteRead = false;                   // no answer to the read command
  int loseReadEvery = 0;                   // no answer to every n-th read command (0: none)
  int garbleReadEvery = 0;                 // a pair of every n-th answer garbled (0: none)
  bool lineEnd = false;                    // CR LF ">" after the pairs of a read answer
  int garbleWrite = -1;                    // record n is taken with ">" but one byte stored wrong
  int garbleTimes = 1;                     // ... the first this many times it is written
  bool wrongEcho = false;                  // echo "3" for the "2" of the initialisation
  bool pace = false;                       // bytes take their wire time at the line's bit rate
};

struct Out {
  std::uint8_t byte = 0;
  std::uint64_t atUs = 0;  // when it has fully arrived at the PC
};

class PontoCore {
 public:
  explicit PontoCore(const BoxConfig& cfg);

  void onLine(std::uint8_t params, std::uint64_t nowUs);
  // A byte the PC put on the line at nowUs; the box takes it once its wire time has passed.
  void onByte(std::uint8_t byte, std::uint64_t nowUs);
  // Handles every byte whose time has come.
  void tick(std::uint64_t nowUs);
  // When tick has something to do next (max when nothing waits).
  std::uint64_t nextInputUs() const { return in_.empty() ? Never : in_.front().atUs; }
  std::deque<Out>& output() { return out_; }

  const std::array<std::uint8_t, PromSize>& prom() const { return prom_; }
  std::string reportJson() const;

  struct Counts {
    int initDialogues = 0;     // CAN received
    int readCommands = 0;
    int readsLost = 0;         // read answers left out on request
    int readsGarbled = 0;      // read answers with a garbled pair, on request
    int recordsGood = 0;
    int recordsBad = 0;        // refused: a fault of the record or one asked for
    int recordsGarbled = 0;    // taken, but stored with a wrong byte, on request
    int serviceQuestions = 0;  // "?" sent for the service-mode question
    int strayBytes = 0;
    int noiseBytes = 0;        // bytes on a line set up wrongly
    long bytesReceived = 0;
  };
  const Counts& counts() const { return n_; }
  bool lineOk() const { return line_ == expectedLine(); }
  bool controlBox() const { return controlBox_; }
  bool inServiceMode() const { return serviceMode_; }
  const std::string& serviceAnswers() const { return serviceAnswers_; }
  const std::vector<std::string>& faults() const { return faults_; }  // why records were refused

  static constexpr std::uint64_t Never = std::numeric_limits<std::uint64_t>::max();

 private:
  enum class State { Idle, AfterEsc, AfterSix, AfterTwo, AfterCb, AwaitService, ReadAddr, ReadCount, WriteColon, WriteHex };

  bool radioReady() const { return serviceMode_ || !cfg_.askServiceMode; }
  std::uint8_t expectedLine() const { return fp::xfer::LineOf(cfg_.model); }
  std::uint64_t charUs() const;
  void take(std::uint8_t byte, std::uint64_t atUs);
  void reply(std::uint8_t byte);
  void reply(const std::string& text);
  void endInit();
  void answerRead();
  void takeRecord();
  std::string checkRecord(std::vector<std::uint8_t>& bytes) const;  // empty when good

  struct In {
    std::uint8_t byte;
    std::uint64_t atUs;
  };

  BoxConfig cfg_;
  std::array<std::uint8_t, PromSize> prom_{};
  std::deque<In> in_;
  std::deque<Out> out_;
  std::uint64_t rxFree_ = 0, txFree_ = 0, now_ = 0;
  int line_ = -1;
  std::vector<int> lines_;
  State state_ = State::Idle;
  bool initDone_ = false;
  bool controlBox_ = false;
  bool serviceMode_ = false;
  bool silent_ = false;
  std::string field_, field2_;
  std::string serviceAnswers_;
  std::vector<std::string> faults_;
  Counts n_;
};

}  // namespace pontosim
