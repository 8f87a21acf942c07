// The radio with its control box on the service bus, as a machine of steps with the time
// passed in (microseconds). It does no I/O: the program around it feeds what the PC side
// sends (data bytes, its modem control lines, line parameters) and carries out the timed
// messages it returns (data bytes, the radio's modem status lines CTS and DSR).
//
// Behaviour: switched off (DSR up) until powerOnUs; then DSR down. The radio is the master
// of the bus: it sends its own frames (codeplug requests, answers to PROM reads) with CTS up
// and waits for 21H (A1H 00H makes it send the frame again); with nothing of its own to send
// and DTR up without RTS (a service request) it grants the bus (E1H) and takes the program's
// frame, answering 21H, or A1H 00H when the check is wrong. A byte of the PC reaches the bus
// only while the PC holds DTR and RTS up and the radio has released the bus (CTS down). The frame 02H starts the
// codeplug reads of a master reset; 07H reads 8 PROM bytes, 08H writes 1 to 8. The PROM holds
// addresses C000H to DFFFH. It sends what the bus promises and nothing else, unless `extras`.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace radiosim {

struct RadioConfig {
  std::uint64_t powerOnUs = 1'000'000;  // switched on this long after start
  std::vector<std::uint8_t> prom;       // the PROM's bytes from C000H on (the rest FFH)
  std::optional<std::uint8_t> promType; // PROM byte C000H (default 00H, or the PROM file's)
  std::optional<std::uint8_t> c005;     // PROM byte C005H (default 00H, or the PROM file's)
  int badCheckEvery = 0;                // a wrong check on every n-th frame the radio sends
  int nakEvery = 0;                     // A1H 00H to every n-th good frame received
  int loseAnswerEvery = 0;              // no answer to every n-th PROM read
  int badReadCheckEvery = 0;            // a wrong check on every n-th answer to a PROM read (once)
  int wrongAddressEvery = 0;            // every n-th answer to a PROM read carries the next address
  int unreadable = -1;                  // a radio address whose reads are never answered
  int silentAfterWrites = -1;           // silent after n PROM writes
  int powerOffAfterWrites = -1;         // switched off after n PROM writes
  int cutAfterWrites = -1;              // after n PROM writes, its next frame stops halfway and it falls silent
  int stuckOffset = -1;                 // a PROM cell that keeps its value when written
  bool pace = false;                    // bytes take their wire time at the line's bit rate
  // More than the bus promises, as a radio may send it: after every answer to a PROM read an
  // A1H 01H poll (answered 21H) and a frame of type 2 that no command asked for.
  bool extras = false;
  std::uint64_t thinkUs = 500;          // the radio's time to act on what it received
  std::uint64_t boundUs = 500'000;      // how long the radio waits for an answer
  // The codeplug reads of a master reset: (address, count); the last one starts at 1EH.
  std::vector<std::pair<std::uint8_t, std::uint8_t>> codeplugReads{{0x00, 13}, {0x0D, 13}, {0x1A, 4}, {0x1E, 2}};
};

struct Out {
  enum class Kind : std::uint8_t { Data, Modem };
  std::uint64_t atUs = 0;
  Kind kind = Kind::Data;
  std::uint8_t value = 0;
};

// Modem status bits of the radio side.
constexpr std::uint8_t Cts = 0x10, Dsr = 0x20;
constexpr std::uint16_t PromBase = 0xC000;
constexpr std::size_t PromSize = 8192;
constexpr std::uint8_t GoodLine = 0xFB;  // 9600 bit/s, 8 data bits, even parity, 1 stop bit

class RadioCore {
 public:
  explicit RadioCore(RadioConfig cfg, std::uint64_t startUs = 0);

  void onByte(std::uint8_t b, std::uint64_t nowUs);
  void onModem(std::uint8_t mcr, std::uint64_t nowUs);  // bit 0 DTR, bit 1 RTS
  void onLine(std::uint8_t params, std::uint64_t nowUs);
  void tick(std::uint64_t nowUs);
  // When tick has something to do next (UINT64_MAX: nothing until an input comes).
  std::uint64_t nextWakeUs() const;

  // Messages to the PC side, in order, each not before its time.
  std::deque<Out>& output() { return out_; }
  std::uint8_t lines() const { return lines_; }  // the radio's modem status as last queued

  const std::array<std::uint8_t, PromSize>& prom() const { return prom_; }
  std::string reportJson() const;

  // What happened, for the report and for tests.
  struct Frame {
    int type = 0;
    std::vector<std::uint8_t> data;
  };
  struct Stats {
    std::vector<Frame> received;  // every good frame of the program, in order
    int badChecksReceived = 0;
    int naksSent = 0;
    int naksReceived = 0;
    int grants = 0;
    int promReads = 0;
    int promWrites = 0;
    int answersLost = 0;
    int extrasSent = 0;  // polls and frames of type 2 (extras)
    int wrongAddresses = 0;
    int unanswered = 0;  // frames of the radio that got no acknowledgement in time
    int lostOnBus = 0;   // bytes of the PC sent without DTR and RTS up, or while the radio held CTS
    bool lineOk = false;
    std::uint8_t lineParams = 0;
    bool inServiceMode = false;
    std::array<std::uint8_t, 32> codeplug{};  // what the program answered, FFH where unread
  };
  const Stats& stats() const { return st_; }

 private:
  enum class State : std::uint8_t { Off, Ready, AwaitAck, AwaitFrame, Silent };
  void emitModem(std::uint8_t lines, std::uint64_t& t);
  void emitBurst(const std::vector<std::uint8_t>& bytes, std::uint64_t t);
  void sendOwnFrame(std::uint64_t now);
  void frameReceived(int type, const std::vector<std::uint8_t>& data, std::uint64_t now);
  void queueFrame(int type, std::vector<std::uint8_t> data, bool badCheckOnce = false);
  void answerRead(const std::vector<std::uint8_t>& data);
  void nextCodeplugRead();
  void powerOff(std::uint64_t now);
  std::uint64_t byteUs() const;
  std::uint64_t lineFree(std::uint64_t now) const;  // the line is quiet from then on
  std::uint64_t reactAt(std::uint64_t now) const;   // the radio acts on what it received

  RadioConfig cfg_;
  State state_ = State::Off;
  std::uint8_t lines_ = Dsr;
  std::uint8_t pcLines_ = 0;
  std::uint64_t readyAt_ = 0;
  std::uint64_t powerOnAt_ = 0;
  std::uint64_t deadline_ = 0;
  std::uint64_t busyUntil_ = 0;                  // the radio's own bytes are on the wire until then
  std::uint64_t rxEnd_ = 0;                      // the last received byte has fully arrived then
  // A wire frame of the radio; badCheckOnce: its first sending carries a wrong check.
  struct Pending {
    std::vector<std::uint8_t> wire;
    bool badCheckOnce = false;
    bool poll = false;  // A1H 01H: no frame, no check byte to spoil
  };
  std::deque<Pending> queue_;  // frames of the radio, first one in flight
  int framesSent_ = 0;
  int framesReceived_ = 0;
  std::size_t codeplugStep_ = 0;
  bool codeplugRunning_ = false;
  // The frame being received after a grant.
  std::vector<std::uint8_t> rx_;
  bool nakLead_ = false;
  std::array<std::uint8_t, PromSize> prom_{};
  std::deque<Out> out_;
  Stats st_;
};

}  // namespace radiosim
